/* One 64 KiB segment holds the code, the data, the zeroed data and the
   stack (CS = DS = ES = SS); the MZ header in front of it is written here,
   from the sizes the link gives. The binary output lays sections out by
   their addresses, so the header takes addresses 0 to 1Fh: the segment
   begins two paragraphs below the loaded image (CS = SS = -2 in the
   header), and no object lies at the null pointer. */
ENTRY(_start)
EXTERN(_start)

STACK_SIZE = 16384;          /* DOS loads the program with this stack */
WORK_PARAGRAPHS = 40960;     /* and up to 655,360 bytes of working memory */

SECTIONS
{
  /* The file: the 32 header bytes, then the image from address 20h. */
  __file_size = __image_end;
  .header 0 : {
    SHORT(0x5A4D)                                   /* "MZ" */
    SHORT(__file_size % 512)                        /* bytes in the last page */
    SHORT((__file_size + 511) / 512)                /* pages of 512 bytes */
    SHORT(0)                                        /* no relocations */
    SHORT(2)                                        /* header paragraphs */
    SHORT((__stack_top - __image_end + 15) / 16)    /* least memory beyond the image */
    SHORT((__stack_top - __image_end + 15) / 16 + WORK_PARAGRAPHS)  /* the most */
    SHORT(0xFFFE)                                   /* SS: the segment starts 20h below the image */
    SHORT(__stack_top)                              /* SP */
    SHORT(0)                                        /* checksum, unused */
    SHORT(_start)                                   /* IP */
    SHORT(0xFFFE)                                   /* CS, as SS */
    SHORT(0x1C)                                     /* relocation table, empty */
    SHORT(0)                                        /* overlay number */
    LONG(0)
  }
  .image 0x20 : {
    KEEP(*(.startup))
    *(.text .text.*)
    *(.rodata .rodata.*)
    *(.data .data.*)
    . = ALIGN(16);
  }
  __image_end = .;
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }
  __stack_top = __bss_end + STACK_SIZE;
  ASSERT(__stack_top <= 0xFFF0, "the program does not fit in one 64 KiB segment")

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.debug*) }
}
