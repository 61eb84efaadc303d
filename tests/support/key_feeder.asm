; KEYS.COM, a resident test helper for DOSBox (tests only, never part of a
; Viewer image). DOSBox takes no keys from a script and shows its screen to
; nobody when it runs headless, so the tests start this helper before the
; program under test, in the same DOSBox session:
;
;   - at its start it reads the key script KEYS.BIN (16-bit key words as the
;     BIOS gives them: character code low, scan code high) from the current
;     directory, empties PAGES.BIN, and stays resident;
;   - the BIOS keyboard (interrupt 16h, functions 00h, 01h, 10h, 11h) then
;     gives the script's keys, one each time the program has declared itself
;     idle, waiting for input, by the multiplex call that DOS programs make
;     for it (interrupt 2Fh, AX 1680h, "release the time slice"): a key
;     pressed while the program is busy (a tone, a window opening) would not
;     show the screen as a reader sees it. Past the script's end every idle
;     wait gets ESC, so that a program that asks for more keys ends;
;   - before each key is taken from it (functions 00h and 10h), at the first
;     DOS call after its start (the shell's call that starts the program,
;     EXEC, before DOS loads it) and at the end of the program (interrupt
;     21h, function 4Ch), it appends
;     a record to PAGES.BIN: 8 bytes (kind 'K', 'S' or 'X'; the exit code;
;     the cursor's column and row, its first and last scan line, the video
;     mode, 0), then the text page's 4000 bytes, characters and attributes,
;     from B800h, or B000h in mode 7.
;
; Assembled with nasm -f bin.

        cpu 386
        org 100h

MaxKeys equ 512
PageBytes equ 4000

        jmp Install

Old16   dd 0
Old21   dd 0
Old2F   dd 0
Armed   db 0        ; the program is waiting for input: give it the next key
Started db 0        ; the program's start has been saved
Saving  db 0        ; within SavePage: its own DOS calls are not the program's
KeyCount dw 0
NextKey dw 0
Record  db 0, 0, 0, 0, 0, 0, 0, 0
PagesName db "PAGES.BIN", 0
Keys    times MaxKeys dw 0

; The key that the script gives next, in AX (ESC past its end).
CurrentKey:
        push bx
        mov ax, 011Bh
        mov bx, [cs:NextKey]
        cmp bx, [cs:KeyCount]
        jae .done
        shl bx, 1
        mov ax, [cs:Keys + bx]
.done:  pop bx
        ret

Keyboard:
        cmp ah, 10h
        je .take
        test ah, ah
        je .take
        cmp ah, 11h
        je .look
        cmp ah, 01h
        je .look
        jmp far [cs:Old16]
.look:  push bp                 ; the caller's flags lie behind its IP and CS
        mov bp, sp
        cmp byte [cs:Armed], 0
        jne .waits
        or byte [bp + 6], 40h   ; zero flag: no key
        pop bp
        iret
.waits: and byte [bp + 6], ~40h
        pop bp
        call CurrentKey
        iret
.take:  mov byte [cs:Record], 'K'
        call SavePage
        call CurrentKey
        inc word [cs:NextKey]
        mov byte [cs:Armed], 0
        iret

Multiplex:
        cmp ax, 1680h
        jne .chain
        mov byte [cs:Armed], 1
        xor al, al
        iret
.chain: jmp far [cs:Old2F]

Dos:
        cmp byte [cs:Saving], 0
        jne .chain
        cmp byte [cs:Started], 0
        jne .running
        mov byte [cs:Started], 1
        mov byte [cs:Record], 'S'
        call SavePage
.running:
        cmp ah, 4Ch
        jne .chain
        mov byte [cs:Record], 'X'
        mov [cs:Record + 1], al
        call SavePage
.chain: jmp far [cs:Old21]

; Appends the record and the page to PAGES.BIN. Keeps every register.
SavePage:
        pusha
        push ds
        push es
        mov byte [cs:Saving], 1
        mov ax, 40h
        mov ds, ax
        mov ax, [50h]           ; cursor of page 0: column, row
        mov cx, [60h]           ; cursor shape: last line, first line
        mov dl, [49h]           ; video mode
        push cs
        pop ds
        mov [Record + 2], ax
        mov [Record + 4], ch
        mov [Record + 5], cl
        mov [Record + 6], dl
        mov ax, 3D01h
        mov dx, PagesName
        int 21h
        jc .done
        mov bx, ax
        mov ax, 4202h
        xor cx, cx
        xor dx, dx
        int 21h
        mov ah, 40h
        mov cx, 8
        mov dx, Record
        int 21h
        mov ax, 0B800h
        cmp byte [Record + 6], 7
        jne .colour
        mov ax, 0B000h
.colour:
        mov ds, ax
        mov ah, 40h
        mov cx, PageBytes
        xor dx, dx
        int 21h
        mov ah, 3Eh
        int 21h
.done:  mov byte [cs:Saving], 0
        pop es
        pop ds
        popa
        ret

ResidentEnd:

KeysName db "KEYS.BIN", 0
Failed  db "KEYS: KEYS.BIN oder PAGES.BIN nicht zugaenglich", 13, 10, "$"

Install:
        mov ax, 3D00h
        mov dx, KeysName
        int 21h
        jc Fail
        mov bx, ax
        mov ah, 3Fh
        mov cx, MaxKeys * 2
        mov dx, Keys
        int 21h
        jc Fail
        shr ax, 1
        mov [KeyCount], ax
        mov ah, 3Eh
        int 21h
        mov ah, 3Ch
        xor cx, cx
        mov dx, PagesName
        int 21h
        jc Fail
        mov bx, ax
        mov ah, 3Eh
        int 21h

        mov ax, 3516h
        int 21h
        mov [Old16], bx
        mov [Old16 + 2], es
        mov ax, 3521h
        int 21h
        mov [Old21], bx
        mov [Old21 + 2], es
        mov ax, 352Fh
        int 21h
        mov [Old2F], bx
        mov [Old2F + 2], es
        mov ax, 2516h
        mov dx, Keyboard
        int 21h
        mov ax, 252Fh
        mov dx, Multiplex
        int 21h
        mov ax, 2521h
        mov dx, Dos
        int 21h

        mov dx, (ResidentEnd - $$ + 100h + 15) / 16
        mov ax, 3100h
        pushf                   ; past the helper's own hook
        call far [Old21]

Fail:   mov ah, 09h
        mov dx, Failed
        int 21h
        mov ax, 4C01h
        int 21h
