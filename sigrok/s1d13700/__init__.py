##
## This file is part of s1dconv.
##

'''
This decoder stacks on top of the 'parallel' PD and decodes what a host
writes to an Epson S1D13700 LCD controller on its bus in indirect mode:
each command by name, each parameter by its field (C/R, TC/R, SAD1, the
OVLAY method, ...), the display data of MWRITE as runs with their start
address and length, and the order of the commands (SYSTEM SET first after
reset, each command's parameter count, no MWRITE before SYSTEM SET and
SCROLL, DISP ON after the layers are written).

Connect parallel's d0..d7 to D0..D7 and, where it has a ninth data line,
d8 to A0 (1: a command, 0: a parameter or data byte). On the 80-series
bus clk is WR# and clock_edge rising (the controller latches on WR#
rising with CS# low); on the 6800 bus clk is E and clock_edge falling.
'parallel' sees neither CS# nor RD# (R/W#): capture only writes to this
controller, or read the capture with s1dpack decode --capture, which also
checks the bus timing.

Option a0: 'd8' takes A0 from parallel's d8; 'order' tells commands from
parameters by the command set alone (libsigrokdecode 0.5.3's parallel has
only d0..d7): exact for every command up to the first MWRITE, such as the
start-up list, but after an MWRITE every byte is shown as its data;
'auto' (the default) takes d8 when the first write has it high, as a
start-up's first command has.

'parallel' reports each item at the next clock edge, so the last write of
a capture never reaches this decoder, nor does an MWRITE run end before
the next command: its length is shown then.

Datasheet: Epson's hardware manual of the S1D13700F01, document
X42A-A-002-04, rev 4.03 (2005): the commands Tbl 11-1 p.70, SYSTEM SET
p.45-51, SCROLL p.55-58, CSRFORM p.61, CSRDIR p.62, OVLAY p.63-64, DISP
ON/OFF p.53-54, the bus p.20-21 and Tbl 14-1 p.100.
'''

from .pd import Decoder
