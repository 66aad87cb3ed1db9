#pragma once

// Every text s1dpack prints, in one place. Messages go to standard error as
// "s1dpack: FILE: text" or, for usage errors, "s1dpack: text" followed by the
// pointer to --help. Plain ASCII, so that every terminal shows them alike.

#include <array>
#include <string_view>

namespace cli_texts {

inline constexpr std::string_view program = "s1dpack";
// Leads a note: "s1dpack: FILE: Hinweis: text", exit status 0.
inline constexpr std::string_view note = "Hinweis: ";

// Help.
inline constexpr std::string_view description =
    "s1dpack - Bilder und Schrift als C-Daten fuer S1D13700-Displays (1, 2 oder 4 Bit je Pixel)";
inline constexpr std::string_view help_flag = "Zeigt diese Hilfe und endet";
inline constexpr std::string_view version_flag = "Zeigt die Version und endet";
inline constexpr std::string_view image_command =
    "Wandelt Bilder (BMP jeder Art, PNG, GIF; erkannt am Inhalt) in C-Daten";
inline constexpr std::string_view font_command =
    "Schreibt die eingebaute Schrift (16 x 24 Pixel) als C-Daten";
inline constexpr std::string_view inputs_help = "Bilddateien; - liest das Bild von der Standardeingabe";
inline constexpr std::string_view levels_help =
    "Graustufen: 2, 3 oder 4 (Vorgabe 4); mit --bpp 1 nur 2, mit --bpp 4 nur 16";
inline constexpr std::string_view bpp_help =
    "Bits je Pixel des Panels (Befehl GRAYSCALE): 1, 2 (Vorgabe) oder 4 (16 Graustufen)";
inline constexpr std::string_view stride_help =
    "Bytes je Zeile im Bildspeicher (Adressabstand AP); Vorgabe: die Bytes einer Bildzeile";
inline constexpr std::string_view font_bpp_help = "Bits je Pixel der Zeichen: 1, 2 (Vorgabe) oder 4";
inline constexpr std::string_view decode_bpp_help =
    "die Ausgabe wurde mit --bpp geschrieben (Bildtext, bin, Schrift-Text; C sagt es selbst)";
inline constexpr std::string_view decode_stride_help =
    "die Ausgabe wurde mit --stride geschrieben (Bildtext, bin)";
inline constexpr std::string_view image_format_help =
    "array: Text wie vom Menue s1dconv (Vorgabe); c: C-Quelle und Header; bin: nur die Bytes";
inline constexpr std::string_view font_format_help =
    "array: Text wie vom Menue s1dconv (Vorgabe); c: C-Quelle und Header; bdf: BDF 2.1 fuer einen "
    "Schrift-Editor";
inline constexpr std::string_view no_invert_help =
    "gesetzte Bits sind hell (fuer anders verdrahtete Panels); Vorgabe: dunkel wie im Menue";
inline constexpr std::string_view image_output_help =
    "Ausgabedatei (- fuer die Standardausgabe) oder, bei mehreren Bildern, ein Verzeichnis";
inline constexpr std::string_view image_name_help =
    "C-Name fuer --format c (Vorgabe: der Dateiname ohne Endung)";
inline constexpr std::string_view font_output_help =
    "Ausgabedatei (- fuer die Standardausgabe; Vorgabe example.txt bzw. font_16x24.c)";
inline constexpr std::string_view font_name_help = "C-Name fuer --format c (Vorgabe font_16x24)";
inline constexpr std::string_view layout_help =
    "packed (Vorgabe): die Pixel dicht; planes: eine 1-Bit-Ebene je Bit, die hoechste zuerst";
inline constexpr std::string_view background_help =
    "Hintergrund fuer durchsichtige Pixel und fuer --pad: white (Vorgabe) oder black";
inline constexpr std::string_view decode_layout_help =
    "die Ausgabe wurde mit --layout planes geschrieben (Bildtext, bin; C sagt es selbst)";
// Which scheme to take, said once for every --compress.
#define S1DPACK_SCHEME_ADVICE                                                                         \
    "; entpackt mit s1dpack/unpack.h. Empfehlung: lzb fuer den wenigsten Flash (Decoder unter 512 "   \
    "Bytes AVR-Code, 256 Bytes RAM); lz, wenn Decoder klein (256 Bytes) oder schnell sein soll; rle " \
    "ohne RAM fuer ein Fenster; auto nimmt je Strom das kleinste, auch none, wenn nichts kleiner wird"
inline constexpr std::string_view compress_help =
    "none (Vorgabe), lzb, lz, rle oder auto: die Bytes komprimiert, mit -f c oder bin" S1DPACK_SCHEME_ADVICE;
inline constexpr std::string_view font_compress_help =
    "none (Vorgabe), lzb, lz, rle oder auto: alle Glyphen als ein komprimierter Strom, mit -f "
    "c" S1DPACK_SCHEME_ADVICE;
inline constexpr std::string_view decode_compress_help =
    "eine bin-Eingabe ist so komprimiert: lzb, lz, rle oder auto (das erste Byte nennt das Verfahren)";
inline constexpr std::string_view crop_help = "nur diesen Ausschnitt nehmen (links, oben, Breite, Hoehe)";
inline constexpr std::string_view resize_help =
    "auf diese Groesse skalieren; Wx oder xH behaelt das Seitenverhaeltnis";
inline constexpr std::string_view fit_help = "so gross wie moeglich in W x H, Seitenverhaeltnis bleibt";
inline constexpr std::string_view pad_help =
    "mit --fit: auf genau W x H auffuellen (Hintergrundfarbe), zentriert";
inline constexpr std::string_view rotate_help = "im Uhrzeigersinn drehen";
inline constexpr std::string_view flip_help = "spiegeln: h links/rechts, v oben/unten";
inline constexpr std::string_view negate_help = "Helligkeit umkehren (255 - Y) vor den Graustufen";
inline constexpr std::string_view gamma_help =
    "Gamma 0.1 bis 10 (Vorgabe 1) auf die Helligkeit vor den Graustufen: 255 * (Y / 255)^(1/G)";
inline constexpr std::string_view dither_help =
    "none (Vorgabe: die Schwellen des Menues), nearest, bayer, floyd-steinberg, atkinson";
inline constexpr std::string_view preview_help =
    "schreibt auch ein PNG dessen, was das Panel zeigt; bei mehreren Bildern ein Verzeichnis";
inline constexpr std::string_view preview_scale_help = "Vergroesserung der Vorschau, 1 bis 16 (Vorgabe 1)";
inline constexpr std::string_view bdf_help = "eine eigene Bitmap-Schrift (BDF) statt der eingebauten";
inline constexpr std::string_view ttf_help = "eine eigene TrueType-/OpenType-Schrift, mit --size";
inline constexpr std::string_view size_help = "Pixelhoehe fuer --ttf, 1 bis 1024";
inline constexpr std::string_view font_levels_help =
    "--ttf: 4 Graustufen (Kantenglaettung, Vorgabe) oder 2; mit --bpp 1 nur 2, mit --bpp 4 nur 16";
inline constexpr std::string_view chars_help =
    "Zeichen als Unicode-Nummern und Bereiche, z. B. 32-126,0xC4,0xD6,0xDC,0xDF,0xE4,0xF6,0xFC (Vorgabe "
    "32-122)";
inline constexpr std::string_view missing_help = "fehlendes Zeichen: error (Vorgabe) oder blank (leer)";
inline constexpr std::string_view cell_help = "Zellgroesse (Vorgabe: der Rahmen der Schrift)";
inline constexpr std::string_view clip_help = "was nicht in die Zelle passt abschneiden statt abzulehnen";
inline constexpr std::string_view cgram_help =
    "Zeichen fuer das Zeichengenerator-RAM des Controllers (8x8 oder 8x16, 1 Bit je Pixel; Vorgabe-"
    "Schrift: die eingebaute, halbiert)";
inline constexpr std::string_view first_code_help =
    "mit --cgram: Zeichencode des ersten Zeichens der Liste (Vorgabe 0)";
inline constexpr std::string_view beside_rom_help =
    "mit --cgram 8x8: die 64 Codes neben dem eingebauten ROM (M0 = 0), 0x80-0x9F, dann 0xE0-0xFF";
inline constexpr std::string_view proportional_help =
    "mit -f c: jedes Zeichen in eigener Breite, mit Metriktabelle";
inline constexpr std::string_view screen_command =
    "Setzt Bilder als Ebenen eines Bildschirms zusammen: Anzeigespeicher und Startbefehle des Controllers";
inline constexpr std::string_view panel_help = "Groesse des Panels in Pixeln (Pflicht), z. B. 320x240";
inline constexpr std::array<std::string_view, 3> layer_help = {
    "Bild der Ebene 1 (Pflicht, wenn nicht --text1); kleiner als das Panel: oben links auf dem Hintergrund",
    "Bild der Ebene 2 (nur mit --bpp 1)", "Bild der Ebene 3 (nur mit --bpp 1)"};
inline constexpr std::string_view text1_help =
    "Ebene 1 als Text statt Bild: eine UTF-8-Datei, eine Zeile je Textzeile; bis 64 Zeichen in 8x8 neben dem "
    "ROM (Codes 0x80.., 0xE0..), sonst alle Codes aus dem CGRAM; hoechstens eine Grafikebene dazu";
inline constexpr std::string_view text_font_help =
    "Schrift der Textebene: builtin (Vorgabe, die eingebaute halbiert), DATEI.bdf oder DATEI.ttf";
inline constexpr std::string_view text_size_help = "Pixelhoehe einer --text-font DATEI.ttf";
inline constexpr std::string_view screen_cgram_help = "Zeichenzelle der Textebene: 8x8 (Vorgabe) oder 8x16";
inline constexpr std::string_view screen_bpp_help =
    "Bits je Pixel (Befehl GRAYSCALE): 1 (Vorgabe, mehrere Ebenen), 2 oder 4 (eine Ebene)";
inline constexpr std::string_view overlay_help =
    "wie die Ebenen sich verbinden (Befehl OVLAY): or (Vorgabe), xor, and, por (Prioritaet; beim F01 "
    "reserviert, mit Hinweis)";
inline constexpr std::string_view vram_help = "Groesse des Anzeigespeichers in Bytes (Vorgabe 32768)";
inline constexpr std::string_view tcr_help =
    "TC/R, die Zeilenlaenge mit Austastung, bestimmt die Bildrate (Vorgabe C/R + 4, hoechstens 255)";
inline constexpr std::string_view clock_help =
    "Systemtakt des Controllers in MHz (bis 3 Nachkommastellen, hoechstens 60): nennt die Bildrate";
inline constexpr std::string_view clock_div_help = "Taktteiler der CNF-Pins: 4 (Vorgabe), 8 oder 16";
inline constexpr std::string_view frame_rate_help =
    "Bildrate in Hz (braucht --clock): waehlt TC/R nach HFS S. 101-102, f = 2 x Teiler x Bildrate x "
    "Zeilen x K, K = TC/R - C/R + E (1 Bit), + C + 2 (2 Bit), + 2C + 4 (4 Bit)";
inline constexpr std::string_view screen_stride_help =
    "Bytes von einer Zeile einer Ebene zur naechsten (AP); Vorgabe: die Bytes einer Zeile";
inline constexpr std::string_view virtual_help =
    "virtueller Bildschirm in Pixeln, groesser als das Panel, das einen Ausschnitt zeigt (z. B. 640x240)";
inline constexpr std::string_view view_help =
    "Ausschnitt beim Start: linke obere Ecke X,Y auf dem virtuellen Bildschirm (Vorgabe 0,0)";
inline constexpr std::string_view screen_dither_help =
    "none (die Schwellen des Menues; Vorgabe bei 3, 4 und 16 Stufen), nearest (Vorgabe bei 2 Stufen: "
    "Schnitt beim mittleren Grau), bayer, floyd-steinberg, atkinson";
inline constexpr std::string_view screen_levels_help =
    "Graustufen: mit --bpp 1 nur 2 (Vorgabe), mit --bpp 2 2, 3 oder 4, mit --bpp 4 nur 16";
inline constexpr std::string_view screen_format_help =
    "c: NAME.c und NAME.h (Vorgabe); bin: NAME.vram (Anzeigespeicher), NAME.init (Startbefehle) und "
    "NAME.on (Anzeige ein)";
inline constexpr std::string_view screen_output_help =
    "NAME.c bzw. NAME.vram (Pflicht); der Header bzw. NAME.init und NAME.on daneben";
inline constexpr std::string_view screen_name_help = "C-Name fuer -f c (Vorgabe: der Dateiname ohne Endung)";
inline constexpr std::string_view screen_preview_help = "schreibt auch ein PNG dessen, was das Panel zeigt";
inline constexpr std::string_view screen_compress_help =
    "none (Vorgabe), lzb, lz, rle oder auto: mit -f c jede Ebene fuer sich, mit -f bin der ganze "
    "Speicher" S1DPACK_SCHEME_ADVICE;
#undef S1DPACK_SCHEME_ADVICE
inline constexpr std::string_view names_help =
    "schreibt nichts, sondern gibt je Zeile einen Namen aus, den das C-Paar (-f c) definiert: den "
    "Include-Waechter, die Makros, die Arrays (fuer Build-Regeln)";
inline constexpr std::string_view names_needs_c = "--names nur mit -f c";
inline constexpr std::string_view decode_command =
    "Zeigt eine Ausgabe (Bildtext, example.txt, C-Quelle, bin) oder ein Bus-Protokoll als PNG";
inline constexpr std::string_view decode_input_help =
    "Ausgabe von s1dconv oder s1dpack; bei C die .c-Datei (der Header daneben)";
inline constexpr std::string_view decode_output_help =
    "das PNG (Pflicht, ausser bei --frames einer Animation); bei einer Animation ein APNG";
inline constexpr std::string_view decode_width_help = "Breite einer bin-Datei";
inline constexpr std::string_view decode_height_help = "Hoehe einer bin-Datei";
inline constexpr std::string_view decode_cell_help =
    "Zellgroesse eines Schrift-Textes von s1dpack font (Vorgabe 16x24, die eingebaute Schrift)";
inline constexpr std::string_view decode_no_invert_help = "die Ausgabe wurde mit --no-invert geschrieben";
inline constexpr std::string_view decode_commands_help =
    "statt einer Ausgabe: was das Panel nach diesem Bus-Protokoll zeigt (je Zeile C XX, D XX, R 0, R 1 "
    "oder W N; - liest die Standardeingabe)";
inline constexpr std::string_view decode_panel_help =
    "mit --commands oder --capture: Groesse des Panels in Pixeln, wenn es schmaler oder niedriger ist als "
    "das Bild des "
    "Controllers (dessen Zeilen sind ganze Bytes breit)";
inline constexpr std::string_view decode_strict_help =
    "mit --commands oder --capture: jeder Hinweis beendet mit Status 1 (das PNG wird trotzdem geschrieben)";
inline constexpr std::string_view decode_frames_help =
    "mit --commands oder --capture: schreibt DIR/frame-0001.png usw., sobald die Anzeige an ist: eines nach "
    "jeder Folge "
    "von SCROLL und HDOT SCR (vor dem naechsten anderen Befehl, einer Wartezeit oder einem Reset), dazu den "
    "Endzustand; bei einer Animation (NAME.anim, C-Paar von anim) jedes Bild, Bild 0 zuerst";
inline constexpr std::string_view decode_vram_help =
    "mit --commands oder --capture: Bytes des Anzeigespeichers, 1 bis 65536 (Vorgabe 32768)";
inline constexpr std::string_view decode_capture_help =
    "statt einer Ausgabe: was das Panel nach dieser Aufzeichnung eines Logikanalysators zeigt (VCD oder "
    "sigrok .sr), mit Pruefung des Timings und der Befehlsfolge";
inline constexpr std::string_view decode_pins_help =
    "mit --capture: welcher Kanal welcher Pin ist, D0..D7, A0, WR, CS, RD, RES (bei --bus 6800 E und RW "
    "statt RD und WR); Vorgabe die ueblichen Namen";
inline constexpr std::string_view decode_bus_help = "mit --capture: der Bus, 8080 (Vorgabe) oder 6800";
inline constexpr std::string_view decode_clock_help =
    "mit --capture: Systemtakt des Controllers in MHz; prueft jeden Buszyklus in Ts";
inline constexpr std::string_view decode_log_out_help =
    "mit --capture: schreibt das gefundene Bus-Protokoll (C XX, D XX, R 0, R 1, W N)";
inline constexpr std::string_view footer =
    "Beispiele:\n"
    "  s1dpack image -l 2 -f c logo.bmp        schreibt logo.c und logo.h, schwarz-weiss\n"
    "  s1dpack font -f c -n font_16x24         schreibt font_16x24.c und font_16x24.h\n"
    "  s1dpack decode -o zurueck.png logo.c    zeigt logo.c (mit logo.h) als Bild\n"
    "  s1dpack screen --panel 320x240 --layer1 menue.png -o screen.c\n"
    "                                          ein Bildschirm mit der Startliste des Controllers\n"
    "  s1dpack anim --panel 320x240 -o film.c film.gif\n"
    "                                          eine GIF-Animation fuer den Anzeigespeicher\n"
    "Die Optionen und Beispiele eines Befehls zeigt s1dpack BEFEHL --help.\n"
    "\n";
inline constexpr std::string_view exit_status_footer =
    "Exit-Status: 0 alles geschrieben, 1 eine Eingabe ist fehlgeschlagen, 2 falscher Aufruf.";
inline constexpr std::string_view steps_footer =
    "Reihenfolge der Schritte, gleich in welcher Reihenfolge die Optionen stehen:\n"
    "  --crop, --resize/--fit (--pad), --rotate, --flip, --negate, dann Graustufen und Packen.\n"
    "\n";
inline constexpr std::string_view image_footer =
    "Eingaben (erkannt am Inhalt): BMP mit 1, 2, 4, 8 Bit und Palette, 16, 24, 32 Bit, Bitfelder mit Alpha,\n"
    "  RLE4/RLE8, OS/2- und Windows-Koepfe; PNG jeder Art (Palette, Transparenz, Interlace, bis 16 Bit);\n"
    "  GIF (87a, 89a): sein erstes Bild.\n"
    "  Transparente Pixel kommen auf den Hintergrund (--background). Hoechstens 65535 Pixel je Seite.\n"
    "\n"
    "Layout eines Bytes:\n"
    "  packed:  Bit 7 6 | 5 4 | 3 2 | 1 0  = Pixel 0 | 1 | 2 | 3, Wert 11 dunkel, 00 hell (invertiert)\n"
    "  planes:  Bit 7 6 5 4 3 2 1 0 = Pixel 0..7; Ebene 1 das hohe, Ebene 0 das niedrige Bit, Ebene 1 "
    "zuerst\n"
    "\n"
    "Beispiele:\n"
    "  s1dpack image logo.bmp                  schreibt logo.c wie das Menue (4 Graustufen)\n"
    "  s1dpack image -l 2 -f c logo.bmp        schreibt logo.c und logo.h, schwarz-weiss\n"
    "  s1dpack image -o out/ a.bmp b.bmp       schreibt out/a.c und out/b.c\n"
    "  s1dpack image -o - logo.bmp             schreibt den Text auf die Standardausgabe\n"
    "  s1dpack image --dither floyd-steinberg --preview logo.png logo.bmp\n"
    "                                          mit Fehlerverteilung, dazu die Vorschau\n"
    "  s1dpack image --resize 320x240 --rotate 180 foto.bmp\n"
    "                                          640 x 480 auf ein 320 x 240-Panel, kopfueber montiert\n"
    "  s1dpack image --bpp 1 --compress lz -f c logo.bmp\n"
    "                                          1 Bit je Pixel, gepackt fuer s1dpack/unpack.h\n"
    "\n";
inline constexpr std::string_view font_footer =
    "Beispiele:\n"
    "  s1dpack font                            schreibt example.txt wie das Menue\n"
    "  s1dpack font -f c -n font_16x24         schreibt font_16x24.c und font_16x24.h\n"
    "  s1dpack font --ttf DejaVuSans.ttf --size 24 --chars 32-126,0xC4,0xD6,0xDC,0xDF,0xE4,0xF6,0xFC -f c\n"
    "                                          eigene Schrift mit Umlauten, 4 Graustufen\n"
    "  s1dpack font -f bdf                     schreibt font_16x24.bdf fuer einen Schrifteditor\n"
    "  s1dpack font --cgram 8x16 --first-code 32 -f c\n"
    "                                          Zeichen fuer das CGRAM des Controllers\n"
    "\n";
inline constexpr std::string_view decode_footer =
    "Beispiele:\n"
    "  s1dpack decode -o zurueck.png logo.c    zeigt logo.c (mit logo.h) als Bild\n"
    "  s1dpack decode -o schrift.png example.txt\n"
    "                                          alle 91 Zeichen der Schrift, 16 je Zeile\n"
    "  s1dpack decode --width 6 --height 2 -o roh.png logo.bin\n"
    "                                          eine bin-Datei, deren Groesse sie nicht selbst sagt\n"
    "  s1dpack decode -o panel.png screen.c    zeigt, was das Panel von screen.c zeigt\n"
    "  s1dpack decode --commands bus.log -o panel.png\n"
    "                                          zeigt, was eine Firmware auf den Bus schrieb\n"
    "  s1dpack decode --capture bus.vcd --clock 20 -o panel.png\n"
    "                                          ebenso aus einer Aufzeichnung, mit Timing-Pruefung\n"
    "\n";
inline constexpr std::string_view screen_footer =
    "Speicher: die Ebenen hintereinander ab Adresse 0, SAD1 = 0, SAD2 = SAD1 + AP x Hoehe, SAD3 = SAD2 + AP "
    "x "
    "Hoehe\n"
    "  (mit --virtual: AP und Hoehe die des virtuellen Bildschirms).\n"
    "  NAME_init: je Befehl sein Byte, die Anzahl seiner Parameter, die Parameter; ein 0-Byte am Ende.\n"
    "\n"
    "Beispiele:\n"
    "  s1dpack screen --panel 320x240 --layer1 menue.png --layer2 zeiger.png -o screen.c\n"
    "                                          zwei Ebenen zu je 9600 Bytes, dazu screen.h\n"
    "  s1dpack screen --panel 320x240 --layer1 foto.png --bpp 2 --dither floyd-steinberg -o foto.c\n"
    "                                          eine Ebene mit 4 Graustufen, 19200 Bytes\n"
    "  s1dpack screen --panel 320x240 --text1 menue.txt --layer2 zeiger.png --preview panel.png -o screen.c\n"
    "                                          Text aus dem CGRAM ueber einer Grafik-Ebene\n"
    "  s1dpack screen --panel 320x240 --virtual 640x240 --view 8,0 --layer1 breit.png -o breit.c\n"
    "                                          ein virtueller Bildschirm, 19200 Bytes; das Panel zeigt den\n"
    "                                          Ausschnitt ab x = 8, s1d13700_scroll_to verschiebt ihn\n"
    "\n";
inline constexpr std::string_view anim_footer =
    "Seiten: eine Seite = Bytes einer Zeile x Zeilen des Panels (P); Seite p beginnt bei p x P.\n"
    "  flip: jedes Bild ganz in seiner Seite, ein Bild zeigen = ein SCROLL; braucht Bilder x P <= --vram.\n"
    "  stream: Bild 0 ganz, jedes weitere als Aenderungen (Laeufe: Versatz, Anzahl, Bytes), in die nicht\n"
    "  gezeigte Seite geschrieben, dann gezeigt; eine Seite, wenn zwei nicht passen (mit Hinweis).\n"
    "  auto (Vorgabe): flip, wenn alle Bilder in den Anzeigespeicher passen, sonst stream.\n"
    "\n"
    "Beispiele:\n"
    "  s1dpack anim --panel 320x240 -o lauf.c lauf.gif\n"
    "                                          eine GIF-Animation, dazu lauf.h mit LAUF_ANIM_INIT\n"
    "  s1dpack anim --panel 320x240 --mode stream --compress lzb --preview lauf.png -o lauf.c lauf.gif\n"
    "                                          nur die Aenderungen, gepackt, dazu die Vorschau (APNG)\n"
    "  s1dpack anim --panel 320x240 --delay 500 -f bin -o bilder.anim eins.png zwei.png drei.png\n"
    "                                          drei Bilder je 0,5 s als eine Datei fuer einen Lader\n"
    "\n";
inline constexpr std::string_view anim_command =
    "Macht aus einem animierten GIF oder mehreren Bildern eine Animation fuer den Anzeigespeicher";
inline constexpr std::string_view anim_mode_help =
    "auto (Vorgabe: flip, wenn alles passt), flip (jedes Bild eine Seite) oder stream (nur die Aenderungen)";
inline constexpr std::string_view anim_delay_help =
    "Anzeigedauer jedes Bildes in ms (1 bis 655350; Vorgabe 100, bei einem GIF seine eigenen)";
inline constexpr std::string_view anim_bpp_help = "Bits je Pixel (Befehl GRAYSCALE): 1 (Vorgabe), 2 oder 4";
inline constexpr std::string_view anim_format_help =
    "c: NAME.c und NAME.h (Vorgabe); bin: NAME.anim, eine Datei mit allem (docs/animation.md)";
inline constexpr std::string_view anim_output_help =
    "NAME.c bzw. NAME.anim oder ein Verzeichnis (Vorgabe: neben der ersten Eingabe)";
inline constexpr std::string_view anim_preview_help =
    "schreibt auch ein animiertes PNG (APNG) dessen, was das Panel zeigt, mit den Anzeigedauern";
inline constexpr std::string_view anim_compress_help =
    "none (Vorgabe), lzb, lz, rle oder auto (ein Verfahren fuer alle, das mit den wenigsten Bytes): jedes "
    "Bild ein Strom fuer sich, entpackt mit s1dpack/unpack.h";
inline constexpr std::string_view anim_inputs_help =
    "ein animiertes GIF oder mehrere Bilder (jedes ein Bild der Animation; ein GIF darunter: sein erstes)";
inline constexpr std::string_view anim_needs_panel = "anim braucht --panel WxH";
inline constexpr std::string_view bad_anim_mode = "ungueltiger Modus (erlaubt: auto, flip, stream): ";
inline constexpr std::string_view bad_delay = "ungueltige Anzeigedauer (1 bis 655350 ms): ";
inline constexpr std::string_view anim_no_stdout = "anim schreibt Dateien, nicht auf die Standardausgabe";
inline constexpr std::string_view usage_label = "Aufruf";
inline constexpr std::string_view options_label = "OPTIONEN";
inline constexpr std::string_view command_label = "BEFEHL";
inline constexpr std::string_view positionals_label = "Argumente";
inline constexpr std::string_view options_group = "Optionen";
inline constexpr std::string_view commands_group = "Befehle";
inline constexpr std::string_view required_label = "(Pflicht)";

// Usage errors (exit status 2).
inline constexpr std::string_view see_help = "Hilfe: s1dpack --help";
inline constexpr std::string_view see_command_help = "Hilfe: s1dpack ";  // then the command and " --help"
inline constexpr std::string_view no_command = "kein Befehl angegeben (image, font, decode oder screen)";
inline constexpr std::string_view unknown_argument = "unbekannte Option oder ueberzaehliges Argument: ";
inline constexpr std::string_view missing_value = "Option ohne Wert: ";
// "--panel: zweimal angegeben (320x240 und 240x128)"; three or more:
// "--panel: mehrfach angegeben (a, b und c)".
inline constexpr std::string_view given_twice = ": zweimal angegeben (";
inline constexpr std::string_view given_often = ": mehrfach angegeben (";
inline constexpr std::string_view given_comma = ", ";
inline constexpr std::string_view given_and = " und ";
inline constexpr std::string_view given_tail = ")";
inline constexpr std::string_view no_input = "kein Eingabebild angegeben";
inline constexpr std::string_view bad_levels = "ungueltige Anzahl Graustufen (erlaubt: 2, 3, 4): ";
inline constexpr std::string_view bad_bpp = "ungueltige Bits je Pixel (erlaubt: 1, 2, 4): ";
inline constexpr std::string_view levels_need_bpp_2 = "--bpp 1 nimmt nur -l 2, --bpp 4 nur -l 16: ";
inline constexpr std::string_view bpp_not_with_bdf = "--bpp geht nicht mit -f bdf";
inline constexpr std::string_view bad_stride = "ungueltiger Zeilenabstand (Bytes, 1 bis 65535): ";
// A note: "76800 von 76800 Pixeln auf einer Stufe, ..." (level_census.h).
inline constexpr std::string_view collapse_middle = " von ";
inline constexpr std::string_view collapse_tail =
    " Pixeln auf einer Stufe, obwohl das Bild mehr Helligkeiten hat (die Schwellen des Menues, --dither "
    "none): --dither nearest oder floyd-steinberg zeigen es";
inline constexpr std::string_view stride_too_small = "--stride ist kleiner als die Bytes einer Bildzeile: ";
// "--stride fuellt das Bild um 2147450880 Bytes auf, hoechstens 65536 (64 KiB)"
inline constexpr std::string_view stride_padding_head = "--stride fuellt das Bild um ";
inline constexpr std::string_view stride_padding_tail = " Bytes auf, hoechstens 65536 (64 KiB)";
inline constexpr std::string_view bad_image_format = "ungueltiges Format (erlaubt: array, c, bin): ";
inline constexpr std::string_view bad_font_format = "ungueltiges Format (erlaubt: array, c, bdf): ";
inline constexpr std::string_view bad_name = "kein gueltiger C-Name: ";
inline constexpr std::string_view reserved_name = "C-Name ist reserviert (beginnt mit _ oder enthaelt __): ";
inline constexpr std::string_view library_name = "C-Name ist in der C-Bibliothek schon vergeben: ";
inline constexpr std::string_view own_name = "C-Name ist fuer s1dpack selbst reserviert: ";
inline constexpr std::string_view header_not_includable =
    "der Name des Headers kann in keiner #include-Zeile stehen (\", \\ oder ein Steuerzeichen): ";
inline constexpr std::string_view name_with_several = "-n/--name geht nur mit einem Eingabebild";
inline constexpr std::string_view output_not_directory =
    "bei mehreren Eingabebildern muss -o/--output ein vorhandenes Verzeichnis sein: ";
inline constexpr std::string_view preview_not_directory =
    "bei mehreren Eingabebildern muss --preview ein vorhandenes Verzeichnis sein: ";
inline constexpr std::string_view stdout_needs_array =
    "-o - (Standardausgabe) geht nur mit --format array oder bin";
inline constexpr std::string_view stdin_c_needs_output =
    "ein Bild von der Standardeingabe braucht fuer --format c ein -o/--output DATEI.c";
inline constexpr std::string_view stdin_twice = "- (Standardeingabe) ist mehrfach angegeben";
inline constexpr std::string_view same_output = "zwei Ausgaben waeren dieselbe Datei: ";
inline constexpr std::string_view set_on_special_file =
    "Quelle und Header (bzw. NAME.vram und NAME.init) brauchen eine gewoehnliche Datei, kein Geraet: ";
inline constexpr std::string_view output_is_input = "die Ausgabe wuerde eine Eingabedatei ersetzen: ";
inline constexpr std::string_view bad_usage = "falscher Aufruf";
inline constexpr std::string_view bad_crop = "ungueltiger Ausschnitt (X,Y,W,H, W und H mindestens 1): ";
inline constexpr std::string_view bad_size = "ungueltige Groesse (WxH, bei --resize auch Wx oder xH): ";
inline constexpr std::string_view size_over_limit =
    "Groesse ueber der Grenze (hoechstens 65535 x 65535 und 134217728 Pixel): ";
inline constexpr std::string_view resize_and_fit = "--resize und --fit schliessen sich aus";
inline constexpr std::string_view pad_needs_fit = "--pad geht nur mit --fit";
inline constexpr std::string_view bad_rotate = "ungueltige Drehung (erlaubt: 90, 180, 270): ";
inline constexpr std::string_view bad_flip = "ungueltige Spiegelung (erlaubt: h, v): ";
inline constexpr std::string_view bad_layout = "ungueltiges Layout (erlaubt: packed, planes): ";
inline constexpr std::string_view bad_background = "ungueltiger Hintergrund (erlaubt: white, black): ";
inline constexpr std::string_view bad_gamma =
    "ungueltiges Gamma (0.1 bis 10, hoechstens zwei Nachkommastellen): ";
inline constexpr std::string_view bad_dither =
    "ungueltiges Dithering (erlaubt: none, nearest, bayer, floyd-steinberg, atkinson): ";
inline constexpr std::string_view bad_preview_scale = "ungueltige Vergroesserung (1 bis 16): ";
inline constexpr std::string_view bad_dimension = "ungueltige Groesse (0 bis 65535): ";
inline constexpr std::string_view screen_needs_panel = "screen braucht --panel WxH";
inline constexpr std::string_view bad_panel = "ungueltige Panelgroesse (WxH, je mindestens 1): ";
inline constexpr std::string_view screen_needs_layer1 = "screen braucht --layer1 BILD oder --text1 TEXT";
inline constexpr std::string_view text1_and_layer1 = "--text1 und --layer1 schliessen sich aus";
inline constexpr std::string_view text_options_need_text1 =
    "--text-font, --text-size, --cgram und --missing gehen nur mit --text1";
inline constexpr std::string_view screen_missing_help =
    "Zeichen des Textes, das der Schrift fehlt: error (Vorgabe) oder blank (leer)";
inline constexpr std::string_view bad_text_font =
    "ungueltige Schrift fuer --text-font (builtin, DATEI.bdf, DATEI.ttf): ";
inline constexpr std::string_view text_ttf_needs_size = "--text-font DATEI.ttf braucht --text-size PX";
inline constexpr std::string_view text_size_needs_ttf = "--text-size geht nur mit --text-font DATEI.ttf";
inline constexpr std::array<std::string_view, 3> layer_gap = {"", "--layer2 braucht --layer1 oder --text1",
                                                              "--layer3 braucht --layer2"};
inline constexpr std::string_view bad_overlay = "ungueltige Verknuepfung (erlaubt: or, xor, and, por): ";
inline constexpr std::string_view bad_vram = "ungueltige Speichergroesse (Bytes, 1 bis 65536): ";
inline constexpr std::string_view bad_tcr = "ungueltiges TC/R (0 bis 255): ";
inline constexpr std::string_view bad_clock =
    "ungueltiger Takt (MHz, ueber 0 bis 60, bis 3 Nachkommastellen): ";
inline constexpr std::string_view bad_clock_div = "ungueltiger Taktteiler (erlaubt: 4, 8, 16): ";
inline constexpr std::string_view bad_frame_rate =
    "ungueltige Bildrate (Hz, ueber 0, bis 3 Nachkommastellen): ";
inline constexpr std::string_view frame_rate_needs_clock = "--frame-rate braucht --clock MHZ";
inline constexpr std::string_view clock_div_needs_clock = "--clock-div braucht --clock MHZ";
inline constexpr std::string_view tcr_with_frame_rate = "--tcr und --frame-rate schliessen sich aus";
inline constexpr std::string_view bad_screen_format = "ungueltiges Format (erlaubt: c, bin): ";
inline constexpr std::string_view screen_needs_output = "screen braucht -o/--output NAME.c oder NAME.vram";
inline constexpr std::string_view screen_no_stdout =
    "screen schreibt zwei Dateien, nicht auf die Standardausgabe";
inline constexpr std::string_view bad_virtual_size =
    "ungueltiger virtueller Bildschirm (WxH, je 1 bis 65535): ";
// "virtueller Bildschirm kleiner als das Panel (300 x 240 Pixel, Panel 320 x 240 Pixel)"
inline constexpr std::string_view virtual_below_panel_head = "virtueller Bildschirm kleiner als das Panel (";
inline constexpr std::string_view virtual_not_with_text = "--virtual geht nicht mit --text1";
inline constexpr std::string_view virtual_not_with_stride =
    "--virtual und --stride schliessen sich aus (der Zeilenabstand ist die Zeile des virtuellen Bildschirms)";
inline constexpr std::string_view view_needs_virtual = "--view geht nur mit --virtual WxH";
inline constexpr std::string_view bad_view = "ungueltiger Ausschnitt (X,Y, ganze Zahlen ab 0): ";
// "--view 400,0: der Ausschnitt reicht ueber den virtuellen Bildschirm hinaus (x bis 320, y bis 0)"
inline constexpr std::string_view view_outside_middle =
    ": der Ausschnitt reicht ueber den virtuellen Bildschirm hinaus (x bis ";
inline constexpr std::string_view view_outside_y = ", y bis ";
// "--view 4,0: bei 2 und 4 Bit je Pixel geht der Ausschnitt waagrecht nur in ganzen Zeichen (x ein
// Vielfaches von 8, HFS S. 8, S. 93)"
inline constexpr std::string_view view_between_characters =
    ": bei 2 und 4 Bit je Pixel geht der Ausschnitt waagrecht nur in ganzen Zeichen (x ein Vielfaches von "
    "8; HFS S. 8, S. 93)";
inline constexpr std::string_view layer_label = "Ebene ";  // then the layer's number and ": "
inline constexpr std::string_view larger_than_panel_head = "Bild groesser als das Panel (";
// "Bild groesser als der virtuelle Bildschirm (700 x 240 Pixel, virtueller Bildschirm 640 x 240 Pixel)"
inline constexpr std::string_view larger_than_virtual_head = "Bild groesser als der virtuelle Bildschirm (";
inline constexpr std::string_view virtual_head = " Pixel, virtueller Bildschirm ";
inline constexpr std::string_view panel_head = " Pixel, Panel ";
inline constexpr std::string_view pixels_tail = " Pixel)";
inline constexpr std::string_view decode_one_input = "decode nimmt genau eine Eingabe";
inline constexpr std::string_view decode_needs_output = "decode braucht -o/--output OUT.png";
inline constexpr std::string_view commands_and_input = "--commands nimmt keine weitere Eingabe: ";
inline constexpr std::string_view commands_not_with = "--commands geht nicht mit ";
inline constexpr std::string_view vram_needs_commands = "--vram geht nur mit --commands oder --capture";
inline constexpr std::string_view panel_needs_commands = "--panel geht nur mit --commands oder --capture";
inline constexpr std::string_view capture_and_input = "--capture nimmt keine weitere Eingabe: ";
inline constexpr std::string_view capture_and_commands = "--capture und --commands schliessen sich aus";
inline constexpr std::string_view capture_not_with = "--capture geht nicht mit ";
inline constexpr std::string_view capture_options_need_capture =
    "--pins, --bus, --clock und --log-out gehen nur mit --capture";
inline constexpr std::string_view bad_bus = "ungueltiger Bus (erlaubt: 8080, 6800): ";
inline constexpr std::string_view bad_pins =
    "ungueltige Pins (PIN=KANAL durch Kommas getrennt, jeder Pin einmal; D0..D7, A0, WR, CS, RD, RES, bei "
    "6800 E und RW): ";
inline constexpr std::string_view strict_needs_commands = "--strict geht nur mit --commands oder --capture";
inline constexpr std::string_view frames_needs_commands =
    "--frames geht nur mit --commands, --capture oder einer Animation (NAME.anim, C-Paar von anim)";
inline constexpr std::string_view anim_damaged = "Animationsdatei beschaedigt";
inline constexpr std::string_view frames_not_directory = "--frames muss ein vorhandenes Verzeichnis sein: ";
inline constexpr std::string_view panel_beyond_lines = "Panel groesser als das Bild des Controllers: ";
inline constexpr std::string_view decode_needs_both_sizes = "--width und --height gehen nur zusammen";
inline constexpr std::string_view preview_too_large = "Vorschau waere zu gross";
inline constexpr std::string_view bdf_and_ttf = "--bdf und --ttf schliessen sich aus";
inline constexpr std::string_view needs_font_file =
    "--size, --levels, --chars, --missing, --cell, --clip und --proportional gehen nur mit --bdf oder --ttf";
inline constexpr std::string_view ttf_needs_size = "--ttf braucht --size PX";
inline constexpr std::string_view size_needs_ttf = "--size geht nur mit --ttf";
inline constexpr std::string_view bad_font_size = "ungueltige Pixelhoehe (1 bis 1024): ";
inline constexpr std::string_view bad_font_levels =
    "ungueltige Anzahl Graustufen fuer Schriften (erlaubt: 2, 4): ";
inline constexpr std::string_view bad_missing = "ungueltiger Wert fuer --missing (erlaubt: error, blank): ";
inline constexpr std::string_view bad_cell = "ungueltige Zellgroesse (WxH, je 1 bis 1024): ";
inline constexpr std::string_view proportional_needs_c = "--proportional geht nur mit -f c";
inline constexpr std::string_view bad_compress =
    "ungueltige Kompression (erlaubt: none, lz, rle, lzb, auto): ";
// A note: the scheme named by --compress made the data no smaller; then the byte counts.
inline constexpr std::string_view no_smaller = "komprimiert nicht kleiner als roh (";
inline constexpr std::string_view no_smaller_of = " Bytes statt ";
inline constexpr std::string_view no_smaller_end = "); --compress auto nimmt dann die rohen Bytes";
inline constexpr std::string_view compress_needs_c_or_bin = "--compress geht nur mit -f c oder -f bin";
inline constexpr std::string_view font_compress_needs_c = "--compress geht nur mit -f c";
inline constexpr std::string_view compress_not_proportional = "--compress geht nicht mit --proportional";
inline constexpr std::string_view decode_compress_needs_size =
    "--compress geht nur mit --width und --height (bin)";
// The characters of the character-generator RAM (font --cgram).
inline constexpr std::string_view bad_cgram = "ungueltige CGRAM-Zelle (erlaubt: 8x8, 8x16): ";
inline constexpr std::string_view first_code_needs_cgram = "--first-code geht nur mit --cgram";
inline constexpr std::string_view beside_rom_needs_8x8 = "--beside-rom geht nur mit --cgram 8x8";
inline constexpr std::string_view beside_rom_first_code = "--beside-rom und --first-code schliessen sich aus";
inline constexpr std::string_view beside_rom_too_many =
    " Zeichen, neben dem ROM fasst das CGRAM 64 (0x80-0x9F, 0xE0-0xFF)";
inline constexpr std::string_view bad_first_code = "ungueltiger erster Zeichencode (0 bis 255): ";
inline constexpr std::string_view cgram_not_with =
    "--cell, --proportional, --bpp und -f bdf gehen nicht mit --cgram (8 Pixel breit, 1 Bit je Pixel)";
// "s1dpack: --chars: 300 Zeichen ab Code 0, das CGRAM fasst die Codes 0 bis 255"
inline constexpr std::string_view cgram_too_many_middle = " Zeichen ab Code ";
inline constexpr std::string_view cgram_too_many_tail = ", das CGRAM fasst die Codes 0 bis 255";

// Failures of one input (exit status 1).
inline constexpr std::string_view stdin_name = "(Standardeingabe)";
inline constexpr std::string_view stdout_name = "(Standardausgabe)";
inline constexpr std::string_view unreadable = "kann nicht geoeffnet werden";
inline constexpr std::string_view cannot_write = "kann nicht geschrieben werden";
inline constexpr std::string_view cannot_create = "kann nicht angelegt werden";
// Why, after the three above: "kann nicht angelegt werden: Datentraeger voll".
inline constexpr std::string_view reason_separator = ": ";
inline constexpr std::string_view file_missing = "Datei nicht gefunden";
inline constexpr std::string_view directory_missing = "Verzeichnis nicht gefunden";
inline constexpr std::string_view not_a_directory = "ein Teil des Pfades ist kein Verzeichnis";
inline constexpr std::string_view is_directory = "ist ein Verzeichnis";
inline constexpr std::string_view not_regular = "keine gewoehnliche Datei";
inline constexpr std::string_view read_only_file = "Datei ist schreibgeschuetzt";
inline constexpr std::string_view no_permission = "keine Berechtigung";
inline constexpr std::string_view disk_full = "Datentraeger voll";
inline constexpr std::string_view quota_exceeded = "Speicherkontingent erschoepft";
inline constexpr std::string_view read_only_system = "Dateisystem ist schreibgeschuetzt";
inline constexpr std::string_view name_too_long = "Name zu lang";
inline constexpr std::string_view too_large = "Datei waere zu gross";
inline constexpr std::string_view device_error = "Ein-/Ausgabefehler";
// A file past what its reader takes: "zu gross (hoechstens 1048576 Bytes)".
inline constexpr std::string_view over_limit_head = "zu gross (hoechstens ";
inline constexpr std::string_view over_limit_tail = " Bytes)";
inline constexpr std::string_view line_label = "Zeile ";
inline constexpr std::string_view column_label = ", Spalte ";  // "Zeile 2, Spalte 5: "
inline constexpr std::string_view header_line_label = "Header, Zeile ";
// "s1dpack: logo.c: gehoert nicht zu logo.h (verschiedene Laeufe); beide neu erzeugen"
inline constexpr std::string_view pair_mismatch_middle = "gehoert nicht zu ";
inline constexpr std::string_view pair_mismatch_tail = " (verschiedene Laeufe); beide neu erzeugen";
// "s1dpack: p.bin: passt nicht zu p.bin.sum (Dateien verschiedener Laeufe); neu erzeugen"
inline constexpr std::string_view set_mismatch_middle = "passt nicht zu ";
inline constexpr std::string_view set_mismatch_tail = " (Dateien verschiedener Laeufe); neu erzeugen";
// A note on the header: its text is not the one its hash line was made for.
inline constexpr std::string_view header_changed =
    "nach s1dpack geaendert (HEADER_HASH passt nicht zum Text)";
inline constexpr std::string_view unknown_output =
    "keine Ausgabe von s1dconv oder s1dpack (bin braucht --width und --height)";

}  // namespace cli_texts
