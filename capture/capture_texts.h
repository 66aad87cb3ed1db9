/*
 * Holds the printed texts as string views over static literals. Failures have whole sentences,
 * while findings are built from fragments: a head, a number, a unit and separators, whose spaces
 * belong to the fragments, so trimming one glues words together. rule_names is indexed by
 * capture_rule and order_sources by the same value less that of system_set_first, so the order
 * rules take indexes 11 to 13 of the 14 names. An array given too few texts still compiles and
 * leaves empty views at its end, so a new rule needs its text at the matching place.
 */
#pragma once

// Every text the capture readers and checks print, byte for byte, in plain
// ASCII without a line end, printed as "s1dpack: FILE: text" (the findings
// as notes, "s1dpack: FILE: Hinweis: text").

#include <array>
#include <string_view>

namespace capture_texts {

// --- one text per capture_error ---
inline constexpr std::string_view vcd_malformed = "keine gueltige VCD-Datei";
// Covers two cases in the declarations, a keyword whose $end never comes and a text that runs out
// before $enddefinitions, and also an unclosed $comment among the value changes.
inline constexpr std::string_view vcd_no_end = "VCD-Kopf ohne $enddefinitions oder Befehl ohne $end";
inline constexpr std::string_view vcd_bad_timescale =
    "$timescale nicht moeglich (1, 10 oder 100 von s, ms, us, ns, ps, fs)";
// Real and string changes can end here too: their identifier is looked up although their value is
// skipped.
inline constexpr std::string_view vcd_unknown_signal = "Wertaenderung eines nicht deklarierten Signals";
// A repeated time stamp is accepted; only one smaller than the last counts as backwards.
inline constexpr std::string_view vcd_time_backwards = "Zeit laeuft rueckwaerts";
inline constexpr std::string_view zip_malformed = "kein gueltiges Zip-Archiv (sigrok-Sitzung)";
inline constexpr std::string_view zip_unsupported =
    "Zip-Eintrag nicht lesbar (ZIP64, verschluesselt oder weder gespeichert noch deflate)";
inline constexpr std::string_view zip_inflate = "Zip-Eintrag beschaedigt (deflate)";
// The metadata entry has a tighter bound in open_session, 1 MiB, and exceeding that gives this
// same error.
inline constexpr std::string_view zip_too_large =
    "entpackt zu gross (hoechstens 64 MiB je Eintrag, 4 GiB Abtastwerte insgesamt)";
inline constexpr std::string_view sr_no_metadata =
    "sigrok-Sitzung ohne metadata mit [device 1] und capturefile";
inline constexpr std::string_view sr_bad_metadata =
    "metadata nicht moeglich (unitsize 1 bis 8, total probes 1 bis 64, probeN innerhalb, Bloecke in ganzen "
    "Abtastwerten)";
// A session without any samplerate key ends here as well, since its rate stays 0.
inline constexpr std::string_view sr_bad_samplerate =
    "samplerate fehlt oder nicht moeglich (1 Hz bis 100 GHz)";
inline constexpr std::string_view sr_missing_chunk = "Abtastwerte fehlen (logic-1-N nicht lueckenlos)";
inline constexpr std::string_view too_many_channels = "zu viele Kanaele (hoechstens 4096)";
// Stands for an empty declaration list, and also for a pin list whose length differs from the
// capture's channel count.
inline constexpr std::string_view no_channels = "keine Kanaele";
// 2^64 ps is about 18,446,744 seconds, or some 213 days of capture.
inline constexpr std::string_view time_overflow = "Zeit jenseits von 2^64 ps";
inline constexpr std::string_view line_head = "Zeile ";
inline constexpr std::string_view colon = ": ";

// --- the pins ---
inline constexpr std::string_view channel_missing = "kein Kanal namens ";
inline constexpr std::string_view pin_missing_head = "kein Kanal fuer Pin ";
inline constexpr std::string_view pin_missing_tail = " (--pins nennt ihn)";
inline constexpr std::string_view channel_ambiguous = "mehrere Kanaele heissen ";
inline constexpr std::string_view channel_twice = "ein Kanal fuer zwei Pins: ";

// --- the findings: "bei 1.234567 ms, C 40: RULE: 200 ns, verlangt 250 ns, 50 ns zu kurz (SOURCE)" ---
inline constexpr std::string_view at_head = "bei ";
inline constexpr std::string_view ms_unit = " ms";
inline constexpr std::string_view us_unit = " us";
inline constexpr std::string_view ns_unit = " ns";
inline constexpr std::string_view comma = ", ";
inline constexpr std::string_view command_byte = "C ";
inline constexpr std::string_view data_byte = "D ";
inline constexpr std::string_view read_access = "Lesen";
inline constexpr std::string_view reset_pin = "RESET#";
inline constexpr std::string_view required = ", verlangt ";
inline constexpr std::string_view too_short = " zu kurz";
inline constexpr std::string_view source_open = " (";
inline constexpr std::string_view source_close = ")";
// "17 weitere Verstoesse (nur die ersten 20 gezeigt)"
inline constexpr std::string_view more_tail = " weitere Verstoesse (nur die ersten 20 gezeigt)";
// "Strobe aktiv (>= 5 Ts): 12 Messungen bei einer Aufloesung von 41.667 ns nicht zu beurteilen (Abtastrate zu
// langsam)"
inline constexpr std::string_view unjudged_middle = " Messungen bei einer Aufloesung von ";
inline constexpr std::string_view unjudged_tail = " nicht zu beurteilen (Abtastrate zu langsam)";

/// By capture_rule.
inline constexpr std::array<std::string_view, 14> rule_names{
    "Strobe aktiv (>= 5 Ts)",
    "Pause nach Lesen (>= 1 Ts)",
    "Pause Schreiben->Schreiben (>= 2 Ts + 2 ns)",
    "Pause Schreiben->Lesen (>= 5 Ts + 2 ns)",
    "Zyklus nach Lesen (>= 6 Ts)",
    "Zyklus Schreiben->Schreiben (>= 7 Ts + 2 ns)",
    "Zyklus Schreiben->Lesen (>= 10 Ts + 2 ns)",
    "Daten-Setup (>= 2 Ts + 5 ns)",
    "Daten-Hold (>= 5 ns)",
    "RESET#-Puls (>= 1 ms)",
    "Wartezeit nach RESET# fuer den Oszillator (>= 3 ms)",
    "erster Befehl nach Reset ist nicht SYSTEM SET",
    "MWRITE, bevor SYSTEM SET und SCROLL vollstaendig sind",
    "DISP ON, bevor die Ebenen geschrieben sind",
};
inline constexpr std::string_view timing_source_8080 = "HFS Tbl 7-4 S.29";
inline constexpr std::string_view timing_source_6800 = "HFS Tbl 7-7";
inline constexpr std::string_view reset_source = "HFS Tbl 7-2 S.25";
/// By capture_rule, from system_set_first on.
inline constexpr std::array<std::string_view, 3> order_sources{
    "HFS S.71, S.125",
    "HFS S.71, Tbl 15-2 S.104-107",
    "HFS Tbl 15-2 S.104-107",
};

}  // namespace capture_texts
