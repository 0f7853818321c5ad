// The start of a DOS program and the interrupt handlers it installs. DOS
// enters with DS = ES = the program segment prefix and CS = SS = the
// program's segment (the MZ header of platform/dos/dos.ld); the code expects
// DS = ES = SS = CS, the upper half of ESP zero (it addresses through 32-bit
// registers) and the zeroed data cleared. No x87 is used: a 386SX or 486SX
// without a coprocessor runs the programs.
#include "platform/dos/dos.h"

extern "C" {
uint16_t DosPsp = 0;  // stored by the start-up once the zeroed data is cleared
volatile uint8_t DosCriticalCode = 0;
volatile uint8_t DosBreakNoted = 0;
[[noreturn]] void DosBreakExit();
}

// Exit code of a program started on a processor older than the 386.
constexpr int kExitNo386 = 254;
static_assert(kExitNo386 == 0xFE, "the start-up's movw $0x4CFE");

int main(int argc, char** argv);

asm(R"(
    .section .startup,"ax",@progbits
    .globl _start
_start:
    # The processor first, in instructions an 8086 has: an 8086 or 80186
    # reads FLAGS bits 12-15 always as set, a 286 in real mode always as
    # clear; a 386 keeps bits 12-14 as written (in virtual 8086 mode at
    # least the NT bit, 14). The flags go back as they were.
    mov %ds, %dx
    mov %cs, %ax
    mov %ax, %ds
    pushf
    pop %ax
    mov %ax, %cx
    and $0x0FFF, %ax
    push %ax
    popf
    pushf
    pop %ax
    and $0xF000, %ax
    cmp $0xF000, %ax
    je DosTooOld
    mov %cx, %ax
    or $0x7000, %ax
    push %ax
    popf
    pushf
    pop %ax
    push %cx
    popf
    test $0x7000, %ax
    jnz 1f
DosTooOld:
    movw $0x4000, %ax
    movw $2, %bx
    movw $DosNo386End - DosNo386, %cx
    movw $DosNo386, %dx
    int $0x21
    movw $0x4CFE, %ax
    int $0x21
    .pushsection .rodata.no386,"a",@progbits
DosNo386:
    .ascii "Ohjelma tarvitsee 386-suorittimen tai uudemman.\r\n"
DosNo386End:
    .popsection

    # From here on a 386 (a short jump to a local label: the near form
    # would be a 386 instruction).
    .globl DosCpuChecked
DosCpuChecked:
1:
    mov %cs, %ax
    mov %ax, %es
    cli
    mov %ax, %ss
    movl $__stack_top, %esp
    sti
    cld
    movl $__bss_start, %edi
    movl $__bss_end, %ecx
    subl %edi, %ecx
    xorl %eax, %eax
    rep stosb
    mov %dx, DosPsp
    calll DosMain
    movb $0x4c, %ah
    int $0x21

    .text
    # Int21 and Int10 (platform/dos/dos.h): the registers from the DosRegs,
    # the interrupt, the registers back, the carry as the result. The one
    # argument, the DosRegs' address, lies above the return address (4 bytes
    # of a calll) and the four registers pushed here (16 bytes): at 20(%esp).
    # The DosRegs' fields are 2 bytes each, ax at 0 to di at 10.
    # The carry that the interrupt returns must reach the sbbl: nothing in
    # between may change the flags (pop and mov do not).
    .macro CALLWITHREGS name, number
    .globl \name
\name:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 20(%esp), %ebp
    movw 0(%ebp), %ax
    movw 2(%ebp), %bx
    movw 4(%ebp), %cx
    movw 6(%ebp), %dx
    movw 8(%ebp), %si
    movw 10(%ebp), %di
    pushl %ebp
    int $\number
    popl %ebp
    movw %ax, 0(%ebp)
    movw %bx, 2(%ebp)
    movw %cx, 4(%ebp)
    movw %dx, 6(%ebp)
    movw %si, 8(%ebp)
    movw %di, 10(%ebp)
    sbbl %eax, %eax     # -1 with the carry set, 0 without
    andl $1, %eax
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    retl
    .endm
    CALLWITHREGS Int21, 0x21
    CALLWITHREGS Int10, 0x10

    # The critical-error handler (int 24h): notes the error's code (the low
    # byte of DI) and returns AL = 3, "fail": DOS then ends the call that met
    # the error with the carry set and error 83, which DosError turns into
    # 150 + the code. Nothing is asked of the user.
    .globl DosFailCritical
DosFailCritical:
    push %ax
    mov %di, %ax
    movb %al, %cs:DosCriticalCode
    pop %ax
    movb $3, %al
    iret

    .globl DosBreakNote
DosBreakNote:
    movb $1, %cs:DosBreakNoted
    iret

    .globl DosIgnore
DosIgnore:
    iret

    .globl DosBreakEnds
DosBreakEnds:
    mov %cs, %ax
    mov %ax, %ds
    mov %ax, %es
    cld
    calll DosBreakExit
)");

// The program's main, called from C++: a freestanding build gives main no
// C name of its own. DOS keeps the command line in the PSP.
extern "C" int DosMain() { return main(0, nullptr); }

// Ctrl-C during a DOS call: the vectors go back and the program ends with
// 255 at once; nothing still buffered is written.
extern "C" void DosBreakExit() {
  GiveBackVectors();
  DosRegs r = {0x4CFF, 0, 0, 0, 0, 0};
  Int21(r);
  __builtin_unreachable();
}
