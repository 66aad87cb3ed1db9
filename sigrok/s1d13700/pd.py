##
## This file is part of s1dconv.
##

import sigrokdecode as srd
from .lists import *

# Annotation classes.
A_COMMAND, A_PARAMETER, A_DATA, A_RUN, A_ORDER = range(5)

CSRDIR_STEP = {0x4C: 'right', 0x4D: 'left', 0x4E: 'up', 0x4F: 'down'}

def hex8(value):
    return '%02Xh' % value

def flags(value, named):
    return ' '.join('%s=%d' % (name, 1 if value & mask else 0) for name, mask in named)

class Decoder(srd.Decoder):
    api_version = 3
    id = 's1d13700'
    name = 'S1D13700'
    longname = 'Epson S1D13700 LCD controller'
    desc = 'Commands, parameters and display data of an S1D13700 LCD controller.'
    license = 'gplv2+'
    inputs = ['parallel']
    outputs = []
    tags = ['Display']
    options = (
        {'id': 'a0', 'desc': 'Where A0 comes from', 'default': 'auto', 'values': ('auto', 'd8', 'order')},
    )
    annotations = (
        ('command', 'Command'),
        ('parameter', 'Parameter'),
        ('data', 'Display data'),
        ('run', 'MWRITE run'),
        ('order', 'Order of the commands'),
    )
    annotation_rows = (
        ('bytes', 'Bytes', (A_COMMAND, A_PARAMETER, A_DATA)),
        ('runs', 'MWRITE runs', (A_RUN,)),
        ('orders', 'Order', (A_ORDER,)),
    )

    def __init__(self):
        self.reset()

    def reset(self):
        self.command = None
        self.received = 0
        self.low = {}
        self.any_command = False
        self.system_set_done = False
        self.scroll_done = False
        self.memory_written = False
        self.cursor = 0
        self.direction = 0x4C  # CSRDIR right, the state after reset
        self.ap = 0
        self.run = None  # [start sample, end sample, address, bytes]
        self.a0 = None  # 'd8' or 'order', once known

    def start(self):
        self.out_ann = self.register(srd.OUTPUT_ANN)

    def put_ann(self, ss, es, kind, texts):
        self.put(ss, es, self.out_ann, [kind, texts])

    def end_run(self):
        if self.run is None:
            return
        ss, es, address, count = self.run
        self.put_ann(ss, es, A_RUN, ['MWRITE at %04Xh, %d bytes' % (address, count),
                                     'MWRITE %04Xh +%d' % (address, count)])
        self.run = None

    def end_command(self, ss, es):
        # The command under way ends: its parameters counted (HFS Tbl 11-1 p.70).
        self.end_run()
        if self.command is None:
            return
        name, count, _ = commands[self.command]
        if count != ANY and self.received < count:
            self.put_ann(ss, es, A_ORDER, ['%s: %d of %d parameters' % (name, self.received, count)])

    def on_command(self, ss, es, code):
        self.end_command(ss, es)
        if code not in commands:
            self.put_ann(ss, es, A_ORDER, ['Unknown command %s' % hex8(code)])
            self.command = None
            return
        name, count, _ = commands[code]
        self.put_ann(ss, es, A_COMMAND, ['%s (%s)' % (name, hex8(code)), name, hex8(code)])
        # SYSTEM SET first: it ends power save (HFS p.71, p.125).
        if not self.any_command and code != SYSTEM_SET:
            self.put_ann(ss, es, A_ORDER, ['First command %s is not SYSTEM SET' % name])
        self.any_command = True
        self.command, self.received, self.low = code, 0, {}
        if code == SYSTEM_SET:
            self.system_set_done = False
            self.memory_written = False
        elif code == MWRITE:
            # The layout of the memory is SYSTEM SET's and SCROLL's (HFS p.71).
            if not (self.system_set_done and self.scroll_done):
                self.put_ann(ss, es, A_ORDER, ['MWRITE before SYSTEM SET and SCROLL'])
            self.memory_written = True
        elif code == DISP_ON and self.system_set_done and not self.memory_written:
            # Both start-ups of the HFS fill the memory before DISP ON (Tbl 15-2).
            self.put_ann(ss, es, A_ORDER, ['DISP ON before the layers are written'])
        elif code in CSRDIR_STEP:
            self.direction = code

    def field_text(self, field, value):
        # One byte of a command, by the fields it holds.
        if field == 'P1 M0 M2 W/S IV':
            return 'P1 = %s: %s' % (hex8(value), flags(value, (('M0', P1_M0), ('M2', P1_M2), ('W/S', P1_WS),
                                                               ('IV', P1_IV))))
        if field == 'P2 FX WF':
            return 'P2 = %s: FX = %d, WF=%d' % (hex8(value), (value & 0x0F) + 1, 1 if value & P2_WF else 0)
        if field == 'MX DM1 DM2 OV':
            return 'OVLAY = %s: MX %s, DM1=%d DM2=%d OV=%d' % (
                hex8(value), OVLAY_MX_NAMES[value & OVLAY_MX], 1 if value & OVLAY_DM1 else 0,
                1 if value & OVLAY_DM2 else 0, 1 if value & OVLAY_OV else 0)
        if field == 'FC FP1 FP2 FP3':
            return 'Attributes = %s: %s' % (hex8(value), ' '.join(
                '%s=%d' % (name, (value >> shift) & 3) for name, shift in DISP_SHIFTS))
        if field == 'CRY CM':
            return 'CRY = %d, CM=%d' % (value & 0x0F, 1 if value & CSRFORM_CM else 0)
        return '%s = %s (%d)' % (field, hex8(value), value)

    def on_parameter(self, ss, es, value):
        if self.command is None:
            self.put_ann(ss, es, A_ORDER, ['Data byte %s without a command' % hex8(value)])
            return
        name, count, fields = commands[self.command]
        if count == ANY:
            self.put_ann(ss, es, A_DATA, ['Data %s' % hex8(value), hex8(value)])
            if self.run is None:
                self.run = [ss, es, self.cursor, 0]
            self.run[1] = es
            self.run[3] += 1
            # The cursor moves by CSRDIR after each byte (HFS p.62).
            step = {'left': -1, 'up': -self.ap, 'down': self.ap}.get(CSRDIR_STEP[self.direction], 1)
            self.cursor = (self.cursor + step) & 0xFFFF
            return
        self.received += 1
        if self.received > count:
            self.put_ann(ss, es, A_ORDER, ['%s: more than %d parameters' % (name, count)])
            return
        field = fields[self.received - 1]
        if field.endswith(' L'):
            self.low[field[:-2]] = value
            self.put_ann(ss, es, A_PARAMETER, ['%s = %s' % (field, hex8(value)), hex8(value)])
        elif field.endswith(' H') and field[:-2] in self.low:
            whole = self.low[field[:-2]] | value << 8
            self.put_ann(ss, es, A_PARAMETER, ['%s = %04Xh' % (field[:-2], whole), '%04Xh' % whole])
            if self.command == CSRW:
                self.cursor = whole
            if self.command == SYSTEM_SET:
                self.ap = whole
        else:
            self.put_ann(ss, es, A_PARAMETER, [self.field_text(field, value), hex8(value)])
        if self.received == count:
            if self.command == SYSTEM_SET:
                self.system_set_done = True
            if self.command == SCROLL:
                self.scroll_done = True

    def expects_command(self):
        # By the order alone: a command first and after each command's
        # last parameter; after MWRITE every byte is data.
        if self.command is None:
            return True
        count = commands[self.command][1]
        return count != ANY and self.received >= count

    def decode(self, ss, es, data):
        if data[0] != 'ITEM':
            return
        item = data[1]
        if self.a0 is None:
            # 'auto': a start-up begins with a command, so A0 is high on the
            # first write where parallel's d8 carries it.
            self.a0 = self.options['a0']
            if self.a0 == 'auto':
                self.a0 = 'd8' if item & 0x100 else 'order'
        command = item & 0x100 if self.a0 == 'd8' else self.expects_command()
        if command:
            self.on_command(ss, es, item & 0xFF)
        else:
            self.on_parameter(ss, es, item & 0xFF)
