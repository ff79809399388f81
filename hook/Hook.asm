* Kelvo's hook routine: the resident TI-99/4A program that answers the remote link.
*
* Load "KelvoHook.ea5" with Editor/Assembler option 5 (it loads at >A000 and starts
* there).  It waits on the RS232 card's PIO port for the debugger's command frames: a 0
* byte, a command byte and big-endian words.  Breakpoints are XOP instructions whose
* handler enters the routine; single steps run one instruction in the buffer below the
* re-entry point, which falls back into the routine.
*
* The debugger relies on these places (L = where the routine sits, W its workspace):
*   L+>06  BLWP @L+>0C   re-entry after an instruction placed just before it
*   L+>0A  length of the routine in bytes
*   L+>0C  W, entry      the vector of the routine
*   L+>10  W, L+>14      the same workspace, cold start
*   W R9   L - >A000     relocation word
*   W R13-R15            WP, PC and ST of the console program
* The debugger may copy the routine elsewhere and only fixes the words above, so the
* code reaches its own parts through R9 or with jumps.  Between the header of a frame
* and its end R9 is not read: a frame may write the relocation word itself.
*
* Registers: R0 byte or word, R1 count, R2 address, R3 card of the access,
* R4 access instruction, R5 access routine, R6 SEND, R7 card the program has on,
* R8 CRU base of the RS232 card, R9 relocation, R10 RECV, R11 link, R12 CRU.
*
* Commands: >02 N A (read), >04 N P (read a port), >06 C N A (read with a card),
* >0A N A data, >0C N P data, >0E C N A data (writes), >10 A / >12 A (CRU bit to 0 / 1),
* >14 A (CRU bit test, answer in bit 0), >16 P (resume at P), >18 C P (resume at P with
* card C on), >1C (state: card, relocation, W+21, version, RS232 base, WP, PC, ST).
* Reads and writes in >4000->5FFF switch the card on for each byte (C 0: the program's).

RS232  EQU  >1300           ; CRU base of the card whose PIO port is the link
PIO    EQU  >5000
WS     EQU  >A180           ; workspace
HLEN   EQU  >017E           ; bytes from HOOK to HOOKEND (checked by the build)

       AORG >A000
HOOK   BLWP @COLDV          ; L+>00: started by the loader; later the step buffer
STOP   JMP  STOP            ; the program that the loader ran waits here
REENT  DATA >0420           ; L+>06: BLWP @ENTRYV
       DATA ENTRYV
       DATA HLEN
ENTRYV DATA WS,ENTRY        ; L+>0C
COLDV  DATA WS,COLD         ; L+>10

COLD   CLR  R9              ; L+>14
       LI   R8,RS232
       CLR  R7
ENTRY  LIMI 0
       MOV  R7,R12          ; the program's card off, the link's card on (which
       JEQ  EN1             ; also holds when the two are one card)
       SBZ  0
EN1    MOV  R8,R12
       SBO  0

* A frame: 0 bytes, then the command; R2 gets the command's instruction from OPS.
MAIN   MOV  R9,R10
       AI   R10,RECV
       MOV  R9,R6
       AI   R6,SEND
CMD    BL   *R10
       ANDI R0,>00FF
       JEQ  CMD
       CI   R0,>1C
       JH   MAIN
       MOV  R0,R1           ; (R0 cannot index)
       A    R9,R1
       MOV  @OPS(R1),R2
       MOV  @TABLE(R1),R4
       A    R9,R4
       CLR  R3
       B    *R4

* Block frames: C (HDRC only), N, A.  R2 holds the access instruction until the address
* arrives.
HDRC   BL   *R10
       BL   *R10
       MOV  R0,R3
HDRN   BL   *R10
       BL   *R10
       MOV  R0,R1
       BL   *R10
       BL   *R10
       MOV  R2,R4
       MOV  R0,R2
       MOV  R3,R3           ; card 0: the one the program has on
       JNE  HD1
       MOV  R7,R3
HD1    MOV  R9,R5
       AI   R5,ACCESS
       CI   R4,>D400        ; the write instructions receive their bytes
       JHE  WLOOP
RLOOP  MOV  R1,R1
       JEQ  MAIN
       BL   *R5
       BL   *R6
       DEC  R1
       JMP  RLOOP
WLOOP  MOV  R1,R1
       JEQ  MAIN
       BL   *R10
       SWPB R0
       BL   *R5
       DEC  R1
       JMP  WLOOP

* CRU frames: the bit at A by SBZ, SBO or STCR (which answers).
HCRU   BL   *R10
       BL   *R10
       MOV  R0,R12
       X    R2
       CI   R2,>3440
       JNE  MAIN
       BL   *R6
       JMP  MAIN

* State frame, by a list of instructions that fetch its words.
H1C    STWP R1
       AI   R1,21
       MOV  R9,R3
       AI   R3,STATE
       LI   R4,8
H1C1   X    *R3+
       BL   *R6
       BL   *R6
       DEC  R4
       JNE  H1C1
       JMP  MAIN

* Resume frames.
H18    BL   *R10
       BL   *R10
       MOV  R0,R7
H16    BL   *R10
       BL   *R10
       MOV  R0,R14
       MOV  R8,R12
       SBO  2
       MOV  R7,R0
       JEQ  RES1
       SBZ  0
       MOV  R7,R12
       SBO  0
RES1   RTWP

* One byte at R2 by the instruction in R4, with card R3 on in >4000->5FFF.  Card R3
* may be the link's own: switched off and on again it is on for the access.
ACCESS MOV  R3,R3
       JEQ  ACPLN
       CI   R2,>4000
       JL   ACPLN
       CI   R2,>6000
       JHE  ACPLN
       MOV  R8,R12
       SBZ  0
       MOV  R3,R12
       SBO  0
       X    R4
       SBZ  0
       MOV  R8,R12
       SBO  0
       B    *R11
ACPLN  X    R4
       B    *R11

* One byte from the PC, shifted into the low half of R0 (two calls make a word).  The
* PC raises its handshake to announce the byte; we lower ours, it puts the byte and
* lowers its line, we take the byte and raise ours.  We raise it only when we come
* for the next byte (or answer, or resume), so that the PC goes on only after the
* byte has done its work: a byte written, a CRU bit set.
RECV   MOV  R8,R12
       SBO  2
RV1    TB   2
       JNE  RV1
       SBO  1
       SBZ  2
RV2    TB   2
       JEQ  RV2
       MOVB @PIO,R0         ; new byte high, the previous low one ...
       SWPB R0              ; ... now high, the new one low
       B    *R11

* The high half of R0 to the PC, then the halves swapped (two calls send a word).  The
* PC lowers its handshake when it is ready, we put the byte and lower ours, it takes the
* byte and raises its line, we raise ours and stop driving the data lines.
SEND   MOV  R8,R12
       SBO  2               ; the byte received last is done
SD1    TB   2
       JEQ  SD1
       SBZ  1
       MOVB R0,@PIO
       SBZ  2
SD2    TB   2
       JNE  SD2
       SBO  2
       SBO  1
       SWPB R0
       B    *R11

* By command >00 to >1C: the handler, and the instruction it works with.
TABLE  DATA MAIN,HDRN,HDRN,HDRC,MAIN,HDRN,HDRN,HDRC
       DATA HCRU,HCRU,HCRU,H16,H18,MAIN,H1C
* State words: card, relocation, W+21, RS232 base twice, WP, PC, ST.
STATE  MOV  R7,R0
       MOV  R9,R0
       MOV  R1,R0
       MOV  R8,R0
       MOV  R8,R0
       MOV  R13,R0
       MOV  R14,R0
       MOV  R15,R0
* The instructions; >16 to >1C need none and read past the end.
OPS    DATA 0,>D032,>D012,>D032,0,>DC80,>D480,>DC80   ; MOVB *R2+,R0 / *R2,R0 / R0,*R2+ / R0,*R2
       DATA >1E00,>1D00,>3440                          ; SBZ 0, SBO 0, STCR R0,1
HOOKEND
