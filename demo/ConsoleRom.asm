* Demo console ROM for the simulated TI-99/4A.
*
* It stands in for the console ROM that we cannot ship: it boots the machine into the
* VDP's text mode with a font of its own, prints a greeting, counts frames in its
* interrupt service routine, counts and acknowledges TMS9901 timer interrupts when a
* debugger starts the timer, and echoes the keys that it reads through the TMS9901.
* Locations in the scratch pad that the tests look at are fixed by the EQUs below.
*
* Syntax: a label starts in column 1, "*" in column 1 makes a comment line and ";"
* starts a comment after the operands.  Numbers are decimal or ">" hexadecimal.  Besides
* the instructions: AORG, EQU, DATA, BYTE, TEXT, EVEN.

WS     EQU  >8300           ; main workspace
ISRWS  EQU  >83C0           ; workspace of the interrupt service routine
FRAMES EQU  >83A0           ; frames counted by the service routine
LASTK  EQU  >83A2           ; key of the last scan: character in the high byte, 0 none
CURSOR EQU  >83A4           ; screen position of the next echoed key
KEYCNT EQU  >83A6           ; keys echoed so far
TIMERS EQU  >83A8           ; timer interrupts counted by the service routine
HOOKWS EQU  >FFD8           ; XOP 1 workspace and entry in 32K RAM, where a debugger
HOOKPC EQU  >FFF8           ; loads its breakpoint hook
VDPRD  EQU  >8800
VDPST  EQU  >8802
VDPWD  EQU  >8C00
VDPWA  EQU  >8C02

       AORG >0000
* Reset and interrupt vectors.  Only level 1 is wired (the TMS9901); the others point
* at the same routine so that a stray level cannot jump into nowhere.
       DATA WS,START
       DATA ISRWS,ISR,ISRWS,ISR,ISRWS,ISR,ISRWS,ISR,ISRWS,ISR
       DATA ISRWS,ISR,ISRWS,ISR,ISRWS,ISR,ISRWS,ISR,ISRWS,ISR
       DATA ISRWS,ISR,ISRWS,ISR,ISRWS,ISR,ISRWS,ISR,ISRWS,ISR
* XOP vectors.  XOP 1 is the breakpoint instruction of the remote link; its vector has
* to point into RAM because the ROM itself cannot be patched.
       DATA HOOKWS,HOOKPC,HOOKWS,HOOKPC,HOOKWS,HOOKPC,HOOKWS,HOOKPC
       DATA HOOKWS,HOOKPC,HOOKWS,HOOKPC,HOOKWS,HOOKPC,HOOKWS,HOOKPC
       DATA HOOKWS,HOOKPC,HOOKWS,HOOKPC,HOOKWS,HOOKPC,HOOKWS,HOOKPC
       DATA HOOKWS,HOOKPC,HOOKWS,HOOKPC,HOOKWS,HOOKPC,HOOKWS,HOOKPC

START  LIMI 0
       LWPI WS
       CLR  @FRAMES
       CLR  @LASTK
       LI   R0,>00A2        ; row 4, column 2
       MOV  R0,@CURSOR
       CLR  @KEYCNT
       CLR  @TIMERS

* VDP registers: text mode, display and frame interrupt on.
       LI   R1,VREGS
       LI   R2,>8000        ; "write register 0" in the high byte
VRLOOP MOVB *R1+,@VDPWA
       MOVB R2,@VDPWA
       AI   R2,>0100
       CI   R2,>8800
       JNE  VRLOOP

* Clear the 40 x 24 name table to spaces.
       CLR  R0
       BL   @VWADDR
       LI   R1,>2000
       LI   R2,960
CLS    MOVB R1,@VDPWD
       DEC  R2
       JNE  CLS

* Characters 32 to 95 into the pattern table at >0800.
       LI   R0,>0900
       BL   @VWADDR
       LI   R1,FONT
       LI   R2,512
FLOOP  MOVB *R1+,@VDPWD
       DEC  R2
       JNE  FLOOP

       LI   R0,>002A        ; row 1, column 2
       LI   R1,TITLE
       BL   @PRINT
       LI   R0,>007A        ; row 3, column 2
       LI   R1,PROMPT
       BL   @PRINT

* TMS9901: interrupt mode, the VDP's line enabled, P5 high so that the alpha-lock key
* stays off the keyboard rows.
       CLR  R12
       SBZ  0
       SBO  2
       SBO  21
       LIMI 2

MAIN   BL   @SCAN
       C    R3,@LASTK
       JEQ  MAIN
       MOV  R3,@LASTK
       MOV  R3,R3
       JEQ  MAIN
* The service routine reads the VDP status, which would cut a half-written address.
       LIMI 0
       MOV  @CURSOR,R0
       CI   R0,>03C0        ; past the last row: start again below the prompt
       JL   ECHO
       LI   R0,>00A2
ECHO   BL   @VWADDR
       MOVB R3,@VDPWD
       INC  R0
       MOV  R0,@CURSOR
       INC  @KEYCNT
       LIMI 2
       JMP  MAIN

* SCAN: R3 = character of the first key down (high byte), 0 when none.  Keys without
* a character (fctn, shift, ctrl, enter) are passed over.
SCAN   CLR  R3
       CLR  R4              ; column in the high byte
SCOL   LI   R12,>0024
       LDCR R4,3            ; P2 to P4 select the column
       LI   R12,>0006
       STCR R5,8            ; rows 0 to 7, 0 when the key is down
       INV  R5
       ANDI R5,>FF00
       JEQ  SNEXT
       MOV  R4,R6
       SRL  R6,5            ; column x 8
       AI   R6,KEYMAP
       LI   R7,>0100        ; row 0
SROW   COC  R7,R5
       JNE  SSKIP
       MOVB *R6,R8
       JEQ  SSKIP
       MOVB R8,R3
       B    *R11
SSKIP  INC  R6
       SLA  R7,1
       JNC  SROW
SNEXT  AI   R4,>0100
       CI   R4,>0600
       JNE  SCOL
       B    *R11

* VWADDR: VDP write address from R0 (R0 is kept).
VWADDR SWPB R0
       MOVB R0,@VDPWA
       SWPB R0
       ORI  R0,>4000
       MOVB R0,@VDPWA
       ANDI R0,>3FFF
       B    *R11

* PRINT: the counted string at R1 to VDP address R0.
PRINT  MOV  R11,R10
       BL   @VWADDR
       MOVB *R1+,R2
       SRL  R2,8
PLOOP  MOVB *R1+,@VDPWD
       DEC  R2
       JNE  PLOOP
       B    *R10

* Level 1: a frame or the timer.  Reading the status lowers the VDP's line; a frame
* flag marks a frame, otherwise it was the timer, which writing mask bit 3 acknowledges.
* A timer request that comes with a frame enters the routine again at once.
ISR    LIMI 0
       CLR  R12
       MOVB @VDPST,R0
       JLT  ISRFRM
       INC  @TIMERS
       SBO  3
       RTWP
ISRFRM INC  @FRAMES
       RTWP

VREGS  BYTE >00,>F0,>00,>0E,>01,>06,>00,>F4
TITLE  BYTE 18
       TEXT 'KELVO DEMO CONSOLE'
PROMPT BYTE 12
       TEXT 'PRESS A KEY:'

* Keyboard columns 0 to 5, rows 0 to 7; 0 for the keys without a character.
KEYMAP BYTE >3D,>20,>00,>00,>00,>00,>00,>00   ; = space enter - fctn shift ctrl -
       TEXT '.LO92SWX'
       TEXT ',KI83DEC'
       TEXT 'MJU74FRV'
       TEXT 'NHY65GTB'
       TEXT '/;P01AQZ'

* Font: characters 32 to 95, five columns by seven rows inside the six pixels a text
* character shows.
FONT
       BYTE >00,>00,>00,>00,>00,>00,>00,>00   ; space
       BYTE >00,>10,>10,>10,>10,>10,>00,>10   ; !
       BYTE >00,>28,>28,>00,>00,>00,>00,>00   ; "
       BYTE >00,>28,>28,>7C,>28,>7C,>28,>28   ; #
       BYTE >00,>10,>3C,>50,>38,>14,>78,>10   ; $
       BYTE >00,>60,>64,>08,>10,>20,>4C,>0C   ; %
       BYTE >00,>20,>50,>50,>20,>54,>48,>34   ; &
       BYTE >00,>10,>10,>20,>00,>00,>00,>00   ; quote
       BYTE >00,>08,>10,>20,>20,>20,>10,>08   ; (
       BYTE >00,>20,>10,>08,>08,>08,>10,>20   ; )
       BYTE >00,>00,>10,>54,>38,>54,>10,>00   ; *
       BYTE >00,>00,>10,>10,>7C,>10,>10,>00   ; +
       BYTE >00,>00,>00,>00,>00,>30,>10,>20   ; ,
       BYTE >00,>00,>00,>00,>7C,>00,>00,>00   ; -
       BYTE >00,>00,>00,>00,>00,>00,>30,>30   ; .
       BYTE >00,>00,>04,>08,>10,>20,>40,>00   ; /
       BYTE >00,>38,>44,>4C,>54,>64,>44,>38   ; 0
       BYTE >00,>10,>30,>10,>10,>10,>10,>38   ; 1
       BYTE >00,>38,>44,>04,>08,>10,>20,>7C   ; 2
       BYTE >00,>7C,>08,>10,>08,>04,>44,>38   ; 3
       BYTE >00,>08,>18,>28,>48,>7C,>08,>08   ; 4
       BYTE >00,>7C,>40,>78,>04,>04,>44,>38   ; 5
       BYTE >00,>18,>20,>40,>78,>44,>44,>38   ; 6
       BYTE >00,>7C,>04,>08,>10,>20,>20,>20   ; 7
       BYTE >00,>38,>44,>44,>38,>44,>44,>38   ; 8
       BYTE >00,>38,>44,>44,>3C,>04,>08,>30   ; 9
       BYTE >00,>00,>30,>30,>00,>30,>30,>00   ; :
       BYTE >00,>00,>30,>30,>00,>30,>10,>20   ; semicolon
       BYTE >00,>08,>10,>20,>40,>20,>10,>08   ; <
       BYTE >00,>00,>00,>7C,>00,>7C,>00,>00   ; =
       BYTE >00,>20,>10,>08,>04,>08,>10,>20   ; >
       BYTE >00,>38,>44,>04,>08,>10,>00,>10   ; ?
       BYTE >00,>38,>44,>04,>34,>54,>54,>38   ; @
       BYTE >00,>38,>44,>44,>7C,>44,>44,>44   ; A
       BYTE >00,>78,>44,>44,>78,>44,>44,>78   ; B
       BYTE >00,>38,>44,>40,>40,>40,>44,>38   ; C
       BYTE >00,>70,>48,>44,>44,>44,>48,>70   ; D
       BYTE >00,>7C,>40,>40,>78,>40,>40,>7C   ; E
       BYTE >00,>7C,>40,>40,>78,>40,>40,>40   ; F
       BYTE >00,>38,>44,>40,>5C,>44,>44,>3C   ; G
       BYTE >00,>44,>44,>44,>7C,>44,>44,>44   ; H
       BYTE >00,>38,>10,>10,>10,>10,>10,>38   ; I
       BYTE >00,>1C,>08,>08,>08,>08,>48,>30   ; J
       BYTE >00,>44,>48,>50,>60,>50,>48,>44   ; K
       BYTE >00,>40,>40,>40,>40,>40,>40,>7C   ; L
       BYTE >00,>44,>6C,>54,>54,>44,>44,>44   ; M
       BYTE >00,>44,>44,>64,>54,>4C,>44,>44   ; N
       BYTE >00,>38,>44,>44,>44,>44,>44,>38   ; O
       BYTE >00,>78,>44,>44,>78,>40,>40,>40   ; P
       BYTE >00,>38,>44,>44,>44,>54,>48,>34   ; Q
       BYTE >00,>78,>44,>44,>78,>50,>48,>44   ; R
       BYTE >00,>3C,>40,>40,>38,>04,>04,>78   ; S
       BYTE >00,>7C,>10,>10,>10,>10,>10,>10   ; T
       BYTE >00,>44,>44,>44,>44,>44,>44,>38   ; U
       BYTE >00,>44,>44,>44,>44,>44,>28,>10   ; V
       BYTE >00,>44,>44,>44,>54,>54,>54,>28   ; W
       BYTE >00,>44,>44,>28,>10,>28,>44,>44   ; X
       BYTE >00,>44,>44,>28,>10,>10,>10,>10   ; Y
       BYTE >00,>7C,>04,>08,>10,>20,>40,>7C   ; Z
       BYTE >00,>38,>20,>20,>20,>20,>20,>38   ; [
       BYTE >00,>00,>40,>20,>10,>08,>04,>00   ; \
       BYTE >00,>38,>08,>08,>08,>08,>08,>38   ; ]
       BYTE >00,>10,>28,>44,>00,>00,>00,>00   ; ^
       BYTE >00,>00,>00,>00,>00,>00,>00,>7C   ; _
       END
