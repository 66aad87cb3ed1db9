#include "c_text/c_names.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>

namespace {

// Words that look like identifiers but are keywords of C99, C11 or C++17.
constexpr std::array<std::string_view, 84> kKeywords = {
    "_Bool",
    "_Complex",
    "_Imaginary",
    "alignas",
    "alignof",
    "and",
    "and_eq",
    "asm",
    "auto",
    "bitand",
    "bitor",
    "bool",
    "break",
    "case",
    "catch",
    "char",
    "char16_t",
    "char32_t",
    "class",
    "compl",
    "const",
    "const_cast",
    "constexpr",
    "continue",
    "decltype",
    "default",
    "delete",
    "do",
    "double",
    "dynamic_cast",
    "else",
    "enum",
    "explicit",
    "export",
    "extern",
    "false",
    "float",
    "for",
    "friend",
    "goto",
    "if",
    "inline",
    "int",
    "long",
    "mutable",
    "namespace",
    "new",
    "noexcept",
    "not",
    "not_eq",
    "nullptr",
    "operator",
    "or",
    "or_eq",
    "private",
    "protected",
    "public",
    "register",
    "reinterpret_cast",
    "restrict",
    "return",
    "short",
    "signed",
    "sizeof",
    "static",
    "static_assert",
    "static_cast",
    "struct",
    "switch",
    "template",
    "this",
    "thread_local",
    "throw",
    "true",
    "try",
    "typedef",
    "typeid",
    "typename",
    "union",
    "unsigned",
    "using",
    "virtual",
    "void",
    "volatile",
};

// What the headers a firmware commonly includes declare, as functions,
// objects, types and macros (C17 7.17-7.27 and POSIX.1-2017's additions to
// the same headers). The stdint.h macros and the math.h functions' float and
// long double forms follow from rules below, not from this list.
constexpr std::string_view kLibraryNames[] = {
    // the entry point and the objects every program may see
    "main",
    "errno",
    "assert",
    "NULL",
    "offsetof",
    "unreachable",
    // stdio.h
    "FILE",
    "stdin",
    "stdout",
    "stderr",
    "EOF",
    "BUFSIZ",
    "FILENAME_MAX",
    "FOPEN_MAX",
    "L_tmpnam",
    "TMP_MAX",
    "SEEK_CUR",
    "SEEK_END",
    "SEEK_SET",
    "remove",
    "rename",
    "tmpfile",
    "tmpnam",
    "fclose",
    "fflush",
    "fopen",
    "freopen",
    "setbuf",
    "setvbuf",
    "fprintf",
    "fscanf",
    "printf",
    "scanf",
    "snprintf",
    "sprintf",
    "sscanf",
    "vfprintf",
    "vfscanf",
    "vprintf",
    "vscanf",
    "vsnprintf",
    "vsprintf",
    "vsscanf",
    "fgetc",
    "fgets",
    "fputc",
    "fputs",
    "getc",
    "getchar",
    "gets",
    "putc",
    "putchar",
    "puts",
    "ungetc",
    "fread",
    "fwrite",
    "fgetpos",
    "fseek",
    "fsetpos",
    "ftell",
    "rewind",
    "clearerr",
    "feof",
    "ferror",
    "perror",
    "fileno",
    "popen",
    "pclose",
    "getline",
    "getdelim",
    "dprintf",
    "fdopen",
    "fmemopen",
    "open_memstream",
    "ctermid",
    "flockfile",
    "ftrylockfile",
    "funlockfile",
    "getc_unlocked",
    "getchar_unlocked",
    "putc_unlocked",
    "putchar_unlocked",
    "renameat",
    "fseeko",
    "ftello",
    "tempnam",
    "vdprintf",
    // stdlib.h
    "EXIT_FAILURE",
    "EXIT_SUCCESS",
    "MB_CUR_MAX",
    "RAND_MAX",
    "atof",
    "atoi",
    "atol",
    "atoll",
    "strtod",
    "strtof",
    "strtold",
    "strtol",
    "strtoll",
    "strtoul",
    "strtoull",
    "rand",
    "srand",
    "aligned_alloc",
    "calloc",
    "free",
    "malloc",
    "realloc",
    "abort",
    "atexit",
    "at_quick_exit",
    "exit",
    "getenv",
    "quick_exit",
    "system",
    "bsearch",
    "qsort",
    "abs",
    "labs",
    "llabs",
    "div",
    "ldiv",
    "lldiv",
    "mblen",
    "mbtowc",
    "wctomb",
    "mbstowcs",
    "wcstombs",
    "setenv",
    "unsetenv",
    "putenv",
    "mkstemp",
    "mkdtemp",
    "realpath",
    "random",
    "srandom",
    "initstate",
    "setstate",
    "posix_memalign",
    "drand48",
    "erand48",
    "jrand48",
    "lcong48",
    "lrand48",
    "mrand48",
    "nrand48",
    "seed48",
    "srand48",
    "posix_openpt",
    "ptsname",
    "grantpt",
    "unlockpt",
    "a64l",
    "l64a",
    "getsubopt",
    "rand_r",
    "mkostemp",
    // string.h
    "memcpy",
    "memmove",
    "strcpy",
    "strncpy",
    "strcat",
    "strncat",
    "memcmp",
    "strcmp",
    "strcoll",
    "strncmp",
    "strxfrm",
    "memchr",
    "strchr",
    "strcspn",
    "strpbrk",
    "strrchr",
    "strspn",
    "strstr",
    "strtok",
    "memset",
    "strerror",
    "strlen",
    "strdup",
    "strndup",
    "strnlen",
    "strtok_r",
    "strerror_r",
    "stpcpy",
    "stpncpy",
    "memccpy",
    "strsignal",
    "strcoll_l",
    "strerror_l",
    "strxfrm_l",
    // time.h
    "CLOCKS_PER_SEC",
    "TIME_UTC",
    "timespec",
    "tm",
    "clock",
    "difftime",
    "mktime",
    "time",
    "timespec_get",
    "asctime",
    "ctime",
    "gmtime",
    "localtime",
    "strftime",
    "tzset",
    "tzname",
    "timezone",
    "daylight",
    "getdate",
    "getdate_err",
    "nanosleep",
    "clock_gettime",
    "clock_settime",
    "clock_getres",
    "clock_nanosleep",
    "clock_getcpuclockid",
    "gmtime_r",
    "localtime_r",
    "asctime_r",
    "ctime_r",
    "strptime",
    "strftime_l",
    "timer_create",
    "timer_delete",
    "timer_gettime",
    "timer_settime",
    "timer_getoverrun",
    "itimerspec",
    // math.h: macros and the functions without a float or long double form
    "HUGE_VAL",
    "HUGE_VALF",
    "HUGE_VALL",
    "INFINITY",
    "NAN",
    "FP_INFINITE",
    "FP_NAN",
    "FP_NORMAL",
    "FP_SUBNORMAL",
    "FP_ZERO",
    "FP_FAST_FMA",
    "FP_FAST_FMAF",
    "FP_FAST_FMAL",
    "FP_ILOGB0",
    "FP_ILOGBNAN",
    "MATH_ERRNO",
    "MATH_ERREXCEPT",
    "math_errhandling",
    "fpclassify",
    "isfinite",
    "isinf",
    "isnan",
    "isnormal",
    "signbit",
    "isgreater",
    "isgreaterequal",
    "isless",
    "islessequal",
    "islessgreater",
    "isunordered",
    "signgam",
    "j0",
    "j1",
    "jn",
    "y0",
    "y1",
    "yn",
    "M_E",
    "M_LOG2E",
    "M_LOG10E",
    "M_LN2",
    "M_LN10",
    "M_PI",
    "M_PI_2",
    "M_PI_4",
    "M_1_PI",
    "M_2_PI",
    "M_2_SQRTPI",
    "M_SQRT2",
    "M_SQRT1_2",
    "MAXFLOAT",
    // stddef.h and stdint.h types without the "_t" of the rule below
    "max_align_t",
};

// The math.h functions, each also declared with the suffix 'f' (float) and
// 'l' (long double).
constexpr std::string_view kMathFunctions[] = {
    "acos",  "asin",  "atan",      "atan2",  "cos",      "sin",    "tan",       "acosh",      "asinh",
    "atanh", "cosh",  "sinh",      "tanh",   "exp",      "exp2",   "expm1",     "frexp",      "ilogb",
    "ldexp", "log",   "log10",     "log1p",  "log2",     "logb",   "modf",      "scalbn",     "scalbln",
    "cbrt",  "fabs",  "hypot",     "pow",    "sqrt",     "erf",    "erfc",      "lgamma",     "tgamma",
    "ceil",  "floor", "nearbyint", "rint",   "lrint",    "llrint", "round",     "lround",     "llround",
    "trunc", "fmod",  "remainder", "remquo", "copysign", "nan",    "nextafter", "nexttoward", "fdim",
    "fmax",  "fmin",  "fma",
};

// The stems of stdint.h's limit and constant macros: INT8_MAX, UINT_LEAST16_MAX,
// INTMAX_C, PTRDIFF_WIDTH, ...; each takes the suffixes below.
constexpr std::string_view kIntegerStems[] = {
    "INT8",        "INT16",        "INT32",        "INT64",        "UINT8",       "UINT16",
    "UINT32",      "UINT64",       "INT_LEAST8",   "INT_LEAST16",  "INT_LEAST32", "INT_LEAST64",
    "UINT_LEAST8", "UINT_LEAST16", "UINT_LEAST32", "UINT_LEAST64", "INT_FAST8",   "INT_FAST16",
    "INT_FAST32",  "INT_FAST64",   "UINT_FAST8",   "UINT_FAST16",  "UINT_FAST32", "UINT_FAST64",
    "INTPTR",      "UINTPTR",      "INTMAX",       "UINTMAX",      "PTRDIFF",     "SIG_ATOMIC",
    "SIZE",        "WCHAR",        "WINT",
};
constexpr std::string_view kIntegerSuffixes[] = {"_MIN", "_MAX", "_C", "_WIDTH"};

constexpr std::string_view kOwnPrefix = "S1DPACK_";
constexpr std::string_view kSafePrefix = "s1d_";

bool is_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_identifier(std::string_view text)
{
    return !text.empty() && is_letter(text[0]) &&
           std::all_of(text.begin(), text.end(), [](char c) { return is_letter(c) || is_digit(c); });
}

bool is_listed(std::span<const std::string_view> list, std::string_view name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

bool is_math_function(std::string_view name)
{
    if (is_listed(kMathFunctions, name)) return true;
    const char last = name.empty() ? '\0' : name.back();
    return (last == 'f' || last == 'l') && is_listed(kMathFunctions, name.substr(0, name.size() - 1));
}

bool is_integer_macro(std::string_view name)
{
    return std::any_of(std::begin(kIntegerSuffixes), std::end(kIntegerSuffixes),
                       [&](std::string_view suffix) {
                           return name.ends_with(suffix) &&
                                  is_listed(kIntegerStems, name.substr(0, name.size() - suffix.size()));
                       });
}

bool is_library_name(std::string_view name)
{
    return name.ends_with("_t") || is_listed(kLibraryNames, name) || is_math_function(name) ||
           is_integer_macro(name);
}

bool is_reserved(std::string_view name)
{
    return name.starts_with('_') || name.find("__") != std::string_view::npos;
}

// Runs of '_' made one, for the prefixed form of a reserved name.
std::string single_underscores(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c != '_' || out.empty() || out.back() != '_') out += c;
    }
    return out;
}

}  // namespace

c_name_problem c_name_problem_of(std::string_view name)
{
    if (!is_identifier(name)) return c_name_problem::not_identifier;
    if (is_listed(kKeywords, name)) return c_name_problem::keyword;
    if (is_reserved(name)) return c_name_problem::reserved;
    if (is_library_name(name)) return c_name_problem::library;
    if (name.starts_with(kOwnPrefix)) return c_name_problem::ours;
    return c_name_problem::none;
}

std::string c_identifier_from(std::string_view file_stem)
{
    std::string name;
    for (const char c : file_stem) name += is_letter(c) || is_digit(c) ? c : '_';
    if (name.empty() || is_digit(name[0]) || is_reserved(name))
        name = single_underscores(std::string(kSafePrefix) + name);
    // A name already taken stays usable with a trailing '_'; "S1DPACK_" and
    // "_t" are prefix and suffix, which one '_' more does not change.
    if (c_name_problem_of(name) != c_name_problem::none) name += "_";
    if (c_name_problem_of(name) == c_name_problem::ours) name.insert(0, kSafePrefix);
    return name;
}

bool is_includable(std::string_view file_name)
{
    return std::none_of(file_name.begin(), file_name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '"' || c == '\\' || byte < 0x20 || byte == 0x7F;
    });
}
