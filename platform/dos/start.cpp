// The start of a DOS program and the interrupt handlers it installs. DOS
// enters with DS = ES = the program segment prefix and CS = SS = the
// program's segment (the MZ header of platform/dos/dos.ld); the code expects
// DS = ES = SS = CS, the upper half of ESP zero (it addresses through 32-bit
// registers), the zeroed data cleared and the x87 set up.
#include "platform/dos/dos.h"

extern "C" {
uint16_t DosPsp = 0;  // stored by the start-up once the zeroed data is cleared
volatile uint8_t DosCriticalCode = 0;
volatile uint8_t DosBreakNoted = 0;
[[noreturn]] void DosBreakExit();
}

int main(int argc, char** argv);

asm(R"(
    .section .startup,"ax",@progbits
    .globl _start
_start:
    mov %ds, %dx
    mov %cs, %ax
    mov %ax, %ds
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
    fninit
    calll DosMain
    movb $0x4c, %ah
    int $0x21

    .text
    # Int21 and Int10 (platform/dos/dos.h): the registers from the DosRegs
    # at 4(%esp), the interrupt, the registers back, the carry as the result.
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
    sbbl %eax, %eax
    andl $1, %eax
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    retl
    .endm
    CALLWITHREGS Int21, 0x21
    CALLWITHREGS Int10, 0x10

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
