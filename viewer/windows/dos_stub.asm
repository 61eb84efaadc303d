; The DOS part of the Windows Viewer image: a real DOS program that DOS runs
; when the file is started there, saying in German that the file needs
; Windows and how a file for DOS is made. Its MZ header declares the stub
; alone as the program (DOS loads nothing else); e_lfanew, where the PE
; headers begin, is written by the image tool, and so is the balance word of
; the image's proof in e_res. The text is code page 437, as DOS shows it.
        bits 16
        org 0
header:
        db 'MZ'
        dw (stub_end - header) % 512    ; bytes in the last page
        dw (stub_end - header + 511) / 512 ; pages
        dw 0                            ; relocations
        dw 4                            ; header paragraphs (64 bytes)
        dw 16                           ; 256 bytes of stack after the program
        dw 16                           ; and no more memory
        dw 0                            ; SS, relative to the program
        dw stub_end - code + 256        ; SP
        dw 0                            ; checksum
        dw 0                            ; IP
        dw 0                            ; CS, relative to the program
        dw 64                           ; relocation table
        dw 0                            ; overlay
        times 60 - ($ - header) db 0    ; e_res, e_oemid, e_oeminfo, e_res2
        dd 0                            ; e_lfanew
code:
        push cs
        pop ds
        mov dx, message - code
        mov ah, 9                       ; write the text up to '$'
        int 21h
        mov ax, 4C01h                   ; end with 1
        int 21h
message:
        db 'Diese Datei braucht Windows (64 Bit).', 13, 10
        db 'Eine Fassung f', 81h, 'r DOS schreibt: brevikon --arch=dos', 13, 10, '$'
stub_end:
