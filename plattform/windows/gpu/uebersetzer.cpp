// HLSL-Uebersetzung mit D3DCompile. Der Uebersetzer wird zur Laufzeit aus
// d3dcompiler_47.dll geladen (Teil von Windows 10 und 11), damit das Programm ohne
// ihn startet und sein Fehlen als Meldung statt als Ladefehler erscheint.
#include <windows.h>
#include <d3dcompiler.h>

#include "plattform/gpu.h"

namespace plattform {
namespace {

struct Uebersetzer {
    pD3DCompile uebersetzen = nullptr;
    DWORD ladefehler = 0;
};

const Uebersetzer& uebersetzer() {
    static const Uebersetzer u = [] {
        Uebersetzer x;
        // Nur aus dem Systemordner: eine gleichnamige DLL neben dem Programm wird nicht geladen.
        HMODULE modul = LoadLibraryExW(L"d3dcompiler_47.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!modul) {
            x.ladefehler = GetLastError();
            return x;
        }
        // Das Modul bleibt bis zum Ende des Prozesses geladen.
        FARPROC p = GetProcAddress(modul, "D3DCompile");
        if (!p) {
            x.ladefehler = GetLastError();
            return x;
        }
        // Ueber void(*)() gewandelt, wie es fuer Zeiger aus GetProcAddress ueblich ist.
        x.uebersetzen = reinterpret_cast<pD3DCompile>(reinterpret_cast<void (*)()>(p));
        return x;
    }();
    return u;
}

std::string text_aus(ID3DBlob* b) {
    if (!b || b->GetBufferSize() == 0) return {};
    std::string t(static_cast<const char*>(b->GetBufferPointer()), b->GetBufferSize());
    while (!t.empty() && (t.back() == '\0' || t.back() == '\n' || t.back() == '\r')) t.pop_back();
    return t;
}

}  // namespace

Ergebnis shader_uebersetzen(const Shaderquelle& quelle, Programmcode& code, std::string& meldung) {
    meldung.clear();
    const Uebersetzer& u = uebersetzer();
    if (!u.uebersetzen) {
        meldung = "d3dcompiler_47.dll mit D3DCompile nicht ladbar";
        return aus_win32_fehlschlag(u.ladefehler);
    }
    if (!quelle.name || !quelle.hlsl || !quelle.einstieg || !quelle.ziel) return e_invalidarg;
    ID3DBlob* programm = nullptr;
    ID3DBlob* fehler = nullptr;
    const HRESULT hr = u.uebersetzen(quelle.hlsl, quelle.hlsl_laenge, quelle.name, nullptr, nullptr, quelle.einstieg,
                                     quelle.ziel, D3DCOMPILE_OPTIMIZATION_LEVEL3, 0, &programm, &fehler);
    meldung = text_aus(fehler);
    if (fehler) fehler->Release();
    if (FAILED(hr) || !programm) {
        if (programm) programm->Release();
        // Manche Fehler (etwa ein unbekanntes Ziel) kommen ohne Text; der Aufrufer soll
        // trotzdem erfahren, welches Programm scheiterte.
        if (meldung.empty())
            meldung = std::string(quelle.name) + ": " + quelle.einstieg + " (" + quelle.ziel + ") nicht uebersetzbar";
        return FAILED(hr) ? hr : e_fail;
    }
    const auto* anfang = static_cast<const std::uint8_t*>(programm->GetBufferPointer());
    code.bytes.assign(anfang, anfang + programm->GetBufferSize());
    code.einstieg = quelle.einstieg;
    programm->Release();
    return hr;
}

}  // namespace plattform
