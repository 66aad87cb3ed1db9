#!/usr/bin/env python3
"""The sigrok decoder s1d13700 (sigrok/s1d13700/pd.py) on the items that
'parallel' gives it, with a stand-in for libsigrokdecode's module: each
case writes bytes (A0 in bit 8, as parallel's d8 carries it, or left out
for the option a0=order) and checks the annotations, worked out by hand
from the command set (HFS Tbl 11-1 p.70).

    s1d13700_decoder_test.py DECODERS_DIR   (the build's sigrok/, holding s1d13700/ with lists.py)
"""
import sys
import types
import unittest

DECODERS = sys.argv.pop(1)

# libsigrokdecode's module as far as the decoder uses it.
srd = types.ModuleType('sigrokdecode')
srd.OUTPUT_ANN = 0


class StandInDecoder:
    def register(self, output):
        return output

    def put(self, ss, es, output, data):
        self.shown.append((ss, es, data[0], data[1][0]))


srd.Decoder = StandInDecoder
sys.modules['sigrokdecode'] = srd
sys.path.insert(0, DECODERS)
from s1d13700 import Decoder  # noqa: E402

A_COMMAND, A_PARAMETER, A_DATA, A_RUN, A_ORDER = range(5)
C = 0x100  # A0 = 1 on d8


def decode(items, a0='auto'):
    decoder = Decoder()
    decoder.options = {'a0': a0}
    decoder.shown = []
    decoder.start()
    for n, item in enumerate(items):
        decoder.decode(10 * n, 10 * n + 10, ['ITEM', item])
    return decoder.shown


def texts(shown, kind):
    return [text for _, _, k, text in shown if k == kind]


SYSTEM_SET = [C | 0x40, 0x30, 0x87, 0x07, 0x27, 0x2B, 0xEF, 0x28, 0x00]
SCROLL = [C | 0x44, 0x00, 0x00, 0xF0, 0x80, 0x25, 0xF0, 0x00, 0x00, 0x00, 0x00]


class decoder_test(unittest.TestCase):
    def test_system_set_by_field(self):
        # 320 x 240: C/R = 320 / 8 - 1 = 27h, L/F = 240 - 1 = EFh, AP = 28h
        # = 40 bytes; P1 30h: IV (bit 5) set, bit 4 always; P2 87h: FX =
        # 7 + 1, WF (bit 7) set.
        self.assertEqual(texts(decode(SYSTEM_SET), A_PARAMETER), [
            'P1 = 30h: M0=0 M2=0 W/S=0 IV=1', 'P2 = 87h: FX = 8, WF=1', 'FY = 07h (7)', 'C/R = 27h (39)',
            'TC/R = 2Bh (43)', 'L/F = EFh (239)', 'AP L = 28h', 'AP = 0028h'])
        self.assertEqual(texts(decode(SYSTEM_SET), A_COMMAND), ['SYSTEM SET (40h)'])

    def test_fields_of_the_other_commands(self):
        shown = decode(SYSTEM_SET + SCROLL + [C | 0x5B, 0x1D, C | 0x5D, 0x04, 0x86, C | 0x58, 0x56])
        self.assertEqual(texts(shown, A_COMMAND)[1:], ['SCROLL (44h)', 'OVLAY (5Bh)', 'CSRFORM (5Dh)',
                                                       'DISP OFF (58h)'])
        parameters = texts(shown, A_PARAMETER)[8:]
        # SAD2 = 2580h (low 80h first), SL 240 lines; OVLAY 1Dh = 1 1101b:
        # MX 01, DM1, DM2, OV; CSRFORM P2 86h: CM (bit 7), CRY 6; DISP
        # 56h = 01 01 01 10b: FC 2, FP1 1, FP2 1, FP3 1.
        self.assertEqual(parameters, [
            'SAD1 L = 00h', 'SAD1 = 0000h', 'SL1 = F0h (240)', 'SAD2 L = 80h', 'SAD2 = 2580h', 'SL2 = F0h (240)',
            'SAD3 L = 00h', 'SAD3 = 0000h', 'SAD4 L = 00h', 'SAD4 = 0000h',
            'OVLAY = 1Dh: MX (L1 XOR L2) OR L3, DM1=1 DM2=1 OV=1', 'CRX = 04h (4)', 'CRY = 6, CM=1',
            'Attributes = 56h: FC=2 FP1=1 FP2=1 FP3=1'])

    def test_mwrite_runs_with_address_and_length(self):
        # CSRW 2580h, 3 bytes; CSRDIR down (+AP = 28h) and CSRW 0010h, 2 bytes:
        # each run shown when the next command comes.
        shown = decode(SYSTEM_SET + SCROLL + [C | 0x46, 0x80, 0x25, C | 0x42, 1, 2, 3, C | 0x4F, C | 0x46, 0x10,
                                               0x00, C | 0x42, 4, 5, C | 0x59, 0x14])
        self.assertEqual(texts(shown, A_RUN), ['MWRITE at 2580h, 3 bytes', 'MWRITE at 0010h, 2 bytes'])
        runs = [(ss, es) for ss, es, k, _ in shown if k == A_RUN]
        # Items 24..26 and 32..33, ten samples each.
        self.assertEqual(runs, [(240, 270), (320, 340)])
        self.assertEqual(texts(shown, A_ORDER), [])

    def test_the_order_of_the_commands(self):
        cases = [
            ('CSRW first', [C | 0x46, 0, 0] + SYSTEM_SET, ['First command CSRW is not SYSTEM SET']),
            ('SYSTEM SET cut short', SYSTEM_SET[:5] + SCROLL,
             ['SYSTEM SET: 4 of 8 parameters']),
            ('a ninth parameter', SYSTEM_SET + [0x00], ['SYSTEM SET: more than 8 parameters']),
            ('MWRITE before SCROLL', SYSTEM_SET + [C | 0x42, 1], ['MWRITE before SYSTEM SET and SCROLL']),
            ('DISP ON before the layers', SYSTEM_SET + SCROLL + [C | 0x59, 0x14],
             ['DISP ON before the layers are written']),
            ('an unknown command', SYSTEM_SET + [C | 0x41], ['Unknown command 41h']),
        ]
        for name, items, expected in cases:
            with self.subTest(name):
                self.assertEqual(texts(decode(items), A_ORDER), expected)

    def test_a0_by_the_order_alone(self):
        # Without d8 (Debian 12's parallel): SYSTEM SET's 8 parameters, then
        # SCROLL's 10, then a command again; after MWRITE everything is data.
        plain = [item & 0xFF for item in SYSTEM_SET + SCROLL + [C | 0x42, 0x40, C | 0x59]]
        shown = decode(plain)
        self.assertEqual(texts(shown, A_COMMAND), ['SYSTEM SET (40h)', 'SCROLL (44h)', 'MWRITE (42h)'])
        self.assertEqual(texts(shown, A_DATA), ['Data 40h', 'Data 59h'])
        self.assertEqual(decode(plain, 'order'), shown)


if __name__ == '__main__':
    unittest.main()
