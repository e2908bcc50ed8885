// DOS names and paths as the dock handles them: letters compared without case, the directory
// and the file part of a path, and a name quoted so that it reaches a program as one argument.
#include <cstring>

#include "pellamor.h"

char UpperChar(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

BOOL SameNameNoCase(const char* Name, const char* Other) {
    for (; *Name && *Other; ++Name, ++Other) {
        if (UpperChar(*Name) != UpperChar(*Other)) return FALSE;
    }
    return *Name == *Other;
}

// Ending is in capitals.
BOOL EndsWithNoCase(const char* Name, const char* Ending) {
    std::size_t n = std::strlen(Name);
    std::size_t e = std::strlen(Ending);
    if (n < e) return FALSE;
    for (std::size_t i = 0; i < e; i++) {
        if (UpperChar(Name[n - e + i]) != Ending[i]) return FALSE;
    }
    return TRUE;
}

BOOL IsFullPath(const char* Name) {
    return Name[0] != '\0' && Name[1] == ':' && Name[2] == '\\';
}

const char* FilePart(const char* Path) {
    const char* Last = std::strrchr(Path, '\\');
    return Last ? Last + 1 : Path;
}

// A root directory keeps its backslash ("C:\"); any other directory loses it.
void CutToDirectory(char* Path) {
    char* Last = std::strrchr(Path, '\\');
    if (!Last) {
        Path[0] = '\0';
        return;
    }
    if (Last > Path && Last[-1] == ':')
        Last[1] = '\0';
    else
        Last[0] = '\0';
}

// Inside the quotes a quote is escaped with a backslash, and the backslashes before a quote or
// the closing quote are doubled.
void QuoteArgument(const char* Name, char* Arg) {
    bool bQuote = Name[0] == '\0' || std::strpbrk(Name, " \t\"") != nullptr;
    std::size_t Out = 0;
    std::size_t Backslashes = 0;
    if (bQuote) Arg[Out++] = '"';
    for (const char* p = Name; *p; p++) {
        if (*p == '\\') {
            Backslashes++;
        } else {
            if (*p == '"')
                for (std::size_t i = 0; i <= Backslashes; i++) Arg[Out++] = '\\';
            Backslashes = 0;
        }
        Arg[Out++] = *p;
    }
    if (bQuote) {
        for (std::size_t i = 0; i < Backslashes; i++) Arg[Out++] = '\\';
        Arg[Out++] = '"';
    }
    Arg[Out] = '\0';
}
