// Was eine Quelle ueber die Schnittstellen der Aufnahme erklaert: Kennung und Platz jeder
// Methode in der Tabelle der virtuellen Methoden. Drei Uebersetzungseinheiten fuellen das,
// jede mit ihren eigenen Kopfdateien: unsere Erklaerungen, die von mingw-w64 12 und die von
// Wine 10. Darum nur einfache Daten, ohne Standardbibliothek und ohne Typen von Windows
// (jede Einheit bringt ihr eigenes windows.h mit, Wines Einheit ist C).
#ifndef KRANICH_TESTS_SCHNITTSTELLEN_ERKLAERUNG_H
#define KRANICH_TESTS_SCHNITTSTELLEN_ERKLAERUNG_H

#ifdef __cplusplus
extern "C" {
#endif

// Eine Kennung so, wie sie im Speicher liegt (GUID, Little-Endian).
typedef struct Kennung {
    unsigned long teil1;  // unter Windows 32 Bit wie GUID::Data1
    unsigned short teil2;
    unsigned short teil3;
    unsigned char teil4[8];
} Kennung;

typedef struct Methodenplatz {
    const char* name;
    int platz;  // 0 ist QueryInterface
} Methodenplatz;

enum { hoechstens_methoden = 8 };

typedef struct Erklaerung {
    const char* name;  // unser Name der Schnittstelle
    const Kennung* kennung;
    // Anzahl aller Plaetze der Tabelle (mit IUnknown und IInspectable); 0: die Quelle sagt
    // es nicht.
    int plaetze;
    Methodenplatz methoden[hoechstens_methoden];  // endet mit name == 0
} Erklaerung;

typedef struct Quelle {
    const char* name;
    const Erklaerung* erklaerungen;
    int anzahl;
} Quelle;

extern const Quelle quelle_mingw;
extern const Quelle quelle_wine;

#ifdef __cplusplus
}

// Der Platz einer virtuellen Methode aus dem Zeiger auf sie: im Itanium-ABI (GCC, auch fuer
// mingw-w64) ist er 1 + Versatz der Methode in der Tabelle; eine nicht virtuelle Methode
// haette dort ihre Adresse (gerade). -1: keine virtuelle Methode der Schnittstelle selbst.
template <class Methodenzeiger>
int platz_von(Methodenzeiger m) {
    struct Roh {
        unsigned long long zeiger;
        long long versatz;
    } roh;
    static_assert(sizeof(Methodenzeiger) == sizeof(Roh), "Methodenzeiger nach dem Itanium-ABI erwartet");
    __builtin_memcpy(&roh, &m, sizeof roh);
    if ((roh.zeiger & 1) == 0 || roh.versatz != 0) return -1;
    return static_cast<int>((roh.zeiger - 1) / sizeof(void*));
}
#endif

#endif
