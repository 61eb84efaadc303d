# The decoder of the packed program (viewer/image_packing.h) for x86-64, the
# part of the unpacker that every system's image shares: included by the
# unpacker of each system (viewer/linux/x86_64/unpacker.cpp,
# viewer/windows/unpacker.cpp) once that has proven the image, in Intel
# syntax, with ebp at the image's end (where the model goes). It takes the
# program's entry, place and end and the stream's place as constants of its
# instructions, which the image tool writes in (the fields of decoder.h),
# reads the stream right behind the unpacker's bytes, expands the program
# into its place, which the system has made as zeroed memory, turns the
# filter back, and returns to the program's entry with the stack as it was
# at UnpackStart, so that the program finds there what the system
# handed over. packing::Decoder is the same decoder written out in C++; the
# constants it spells out are held to image_packing.h by
# viewer/x86_64/decoder.h. All addresses lie below 4 GiB. Registers:
#   esi  next stream byte       edi  next output byte
#   ebp  range                  ebx  code
#   r10  the model              r8d  offset of the last match
#   r9d  1 after a match, 0 after a literal
#   ecx  probability index      edx  number or symbol being built
#   r11d the filter's scan      r14d the last field it found
#   r12d the program's first byte
#   r15d 4 when that field is an operand's, 8 a constant's, 0 a branch target
#   r13d a decision's intermediate values
# The stack holds the program's entry and the end of the output. r9d and
# r14d are 0 at UnpackStart: Linux's exec clears every register but the
# stack pointer, and the system calls before leave them alone; the Windows
# unpacker clears them itself.
UnpackStart:
    push 0x7FFFFFFF                 # the program's entry, for the final ret
    .globl UnpackEntryField
    .set UnpackEntryField, . - 4
    mov edi, 0x7FFFFFFF             # output
    .globl UnpackOutputField
    .set UnpackOutputField, . - 4
    push 0x7FFFFFFF                 # end of the output
    .globl UnpackEndField
    .set UnpackEndField, . - 4
    mov r10d, ebp                   # model: every probability one half
    push rdi
    mov edi, ebp
    mov ecx, 6912
    mov eax, 1024
    rep stosw
    pop rdi
    mov esi, 0x7FFFFFFF             # the stream
    .globl UnpackStreamField
    .set UnpackStreamField, . - 4
    or ebp, -1
    lodsd
    bswap eax
    xchg ebx, eax
    mov r11d, edi                   # the filter's scan from the first byte
    mov r12d, edi
UnpackNext:
    cmp edi, [rsp]
    jae UnpackCalls
    mov ecx, r9d                    # "match?" after a literal or after a match
    call UnpackBit
    jc UnpackMatch
    call UnpackFind                 # literal: a byte of a field has the tree of its place,
    lea ecx, [rdi+9]                # an operand's displacement 4 on, a constant's 8 on
    sub ecx, r14d
    cmp ecx, 13
    jae 1f
    add ecx, r15d
    jmp 2f
1:  movzx eax, byte ptr [rdi-1]     # any other the tree of the previous byte's top bits,
    mov ecx, eax
    shr ecx, 5
    inc ecx
    cmp al, 0x0F                    # or after 0Fh, 8Dh, 66h, 24h, FFh and 89h one of its own
    jne 3f
    mov cl, 21
3:  cmp al, 0x8D
    jne 4f
    mov cl, 22
4:  cmp al, 0x66
    jne 5f
    mov cl, 23
5:  cmp al, 0x24
    jne 6f
    mov cl, 24
6:  cmp al, 0xFF
    jne 7f
    mov cl, 25
7:  cmp al, 0x89
    jne 2f
    mov cl, 26
2:  mov ch, cl
    mov cl, 1
UnpackLiteral:
    call UnpackBit
    adc cl, cl                      # the eighth bit carries out the leading 1
    jnc UnpackLiteral
    xchg eax, ecx
    stosb
    xor r9d, r9d
    jmp UnpackNext
UnpackMatch:
    test r9d, r9d
    jnz UnpackOffset
    mov cl, 8                       # "same offset as the last match?"
    call UnpackBit
    jc UnpackLength
UnpackOffset:
    mov cl, 9
    call UnpackNumber
    mov r8d, edx
UnpackLength:
    mov cl, 57
    call UnpackNumber
    lea ecx, [rdx+1]
    push rsi
    mov esi, edi
    sub esi, r8d
    rep movsb
    pop rsi
    mov r9b, 1
    jmp UnpackNext
UnpackCalls:                        # branch targets and operands back to relative ones:
    mov r11d, r12d                  # the scan again from the first byte, all bytes known
    call UnpackFind
    pop rax
    ret

# The filter's scan (FieldScan) from r11d on, as far as the bytes before edi
# tell: r14d the last field found, r15d its kind (as FieldScan::Tree counts
# it; set anew at every opcode looked at, which the scan reaches only past
# the field's end). With all
# bytes known (edi at the end of the output) it turns each field found back
# to relative. Uses eax and edx.
9:  ret
UnpackFind:
    cmp r11d, edi
    jae 9b
    lea eax, [r11+6]
    cmp eax, [rsp+8]
    ja 9b
    movzx eax, byte ptr [r11]
    xor r15d, r15d
    mov dl, al                      # call, jmp: E8h, E9h, the target after the opcode
    and dl, 0xFE
    cmp dl, 0xE8
    je 3f
    xor dl, 0xB8                    # mov of a constant into a register (B8h to BFh):
    and dl, 0xF8                    # a field left as it is
    je 6f
    lea edx, [r11+1]                # any other needs the byte after the opcode
    cmp edx, edi
    jae 9b
    mov dl, [rdx]
    cmp al, 0x0F                    # jcc: 0Fh 80h to 8Fh, the target after both
    jne 1f
    and dl, 0xF0
    cmp dl, 0x80
    jmp 5f
1:  bt [rip + UnpackOperands], eax  # an operand relative to the next instruction:
    jnc 4f                          # the opcode, ModRM 00 xxx 101, the displacement
    mov r15b, 4
    and dl, 0xC7
    cmp dl, 5
5:  jne 4f
    inc r11d
3:  inc r11d
    mov r14d, r11d
    add r11d, 4
    cmp edi, [rsp+8]
    jb UnpackFind
    mov eax, r11d
    sub eax, r12d
    sub [r14], eax
    jmp UnpackFind
6:  mov r15b, 8                     # a constant's field
    inc r11d
    mov r14d, r11d
    add r11d, 4
    jmp UnpackFind
4:  inc r11d
    jmp UnpackFind

# An interleaved gamma code from index ecx on, into edx, built on the stack
# across the decisions.
UnpackNumber:
    push 1
1:  call UnpackBit
    jnc 2f
    inc ecx
    call UnpackBit
    pop rdx
    adc edx, edx
    push rdx
    inc ecx
    jmp 1b
2:  pop rdx
    ret

# One decision with the probability at index ecx; the bit comes back in the
# carry flag. Keeps ecx, takes eax, edx and r13d: a literal's eight
# decisions, most of all the decisions made, need nothing kept in edx. No
# branch on the bit, which is as often one as the other where its
# probability is near one half: the processor's guesses of it went wrong
# in one decision of six.
UnpackBit:
    cmp ebp, 0x1000000
    jae 1f
    shl ebp, 8
    shl ebx, 8
    lodsb
    mov bl, al
1:  movzx eax, word ptr [r10+rcx*2]
    mov edx, ebp
    shr edx, 11
    imul edx, eax                   # the bound
    sub ebp, edx                    # 1: below the bound taken away,
    mov r13d, ebx
    sub r13d, edx
    cmovb ebp, edx                  # 0: range := bound
    cmovae ebx, r13d
    sbb edx, edx                    # p -= (p - t) >> 4, arithmetic: t 0 for a 1 (p -= p >> 4),
    and edx, 2033                   # 2033 for a 0 (p += (2048 - p) >> 4)
    mov r13d, eax
    sub r13d, edx
    sar r13d, 2                     # from one half >> 2
    cmp ax, 1024
    je 2f
    sar r13d, 2
2:  sub eax, r13d
    mov [r10+rcx*2], ax
    cmp edx, 1                      # the bit: 1 where t is 0
    ret
