// Der Text zu einem Fehler der Windows-Laufzeit, wie ihn die Laufzeit selbst ihren
// Ausnahmen mitgibt: die Beschreibung der Fehlerinfo des Fadens, wenn ihr Code passt (die
// eingeschraenkte bevorzugt), sonst der Systemtext des Codes.
#include "plattform/aufnahme.h"

#include <windows.h>
#include <oleauto.h>

#include "plattform/windows/aufnahmewege.h"
#include "plattform/windows/aufnahme/com.h"
#include "plattform/windows/aufnahme/fehlerinfo.h"
#include "plattform/windows/aufnahme/laufzeit_schnittstellen.h"

namespace plattform {
namespace {

using FehlerinfoHolen = HRESULT(WINAPI*)(winrt::IRestrictedErrorInfo**);

// combase.dll fuehrt GetRestrictedErrorInfo; zur Laufzeit geholt, falls sie fehlt.
FehlerinfoHolen fehlerinfo_funktion() {
    HMODULE combase = GetModuleHandleW(L"combase.dll");
    if (!combase) combase = LoadLibraryW(L"combase.dll");
    if (!combase) return nullptr;
    return reinterpret_cast<FehlerinfoHolen>(
        reinterpret_cast<void*>(GetProcAddress(combase, "GetRestrictedErrorInfo")));
}

Breittext ohne_leerraum_am_ende(Breittext t) {
    while (!t.empty() && (t.back() == u' ' || t.back() == u'\t' || t.back() == u'\r' || t.back() == u'\n' ||
                          t.back() == u'\0'))
        t.pop_back();
    return t;
}

Breittext aus_bstr(BSTR b) {
    if (!b) return {};
    return Breittext(reinterpret_cast<const char16_t*>(b), SysStringLen(b));
}

Breittext systemtext(Ergebnis code) {
    wchar_t* puffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&puffer), 0,
        nullptr);
    if (n == 0 || !puffer) return {};
    Breittext text(reinterpret_cast<const char16_t*>(puffer), n);
    LocalFree(puffer);
    return text;
}

// Der letzte Fehler dieses Fadens mit seiner Beschreibung (leer: keine passende).
thread_local HRESULT gemerkter_code = S_OK;
thread_local Breittext gemerkte_beschreibung;

}  // namespace

namespace winrt {

HRESULT merken(HRESULT hr) {
    if (SUCCEEDED(hr)) return hr;
    static const FehlerinfoHolen holen = fehlerinfo_funktion();
    gemerkter_code = hr;
    gemerkte_beschreibung.clear();
    Com<IRestrictedErrorInfo> info;
    if (!holen || holen(info.setzen()) != S_OK || !info) return hr;
    BSTR beschreibung = nullptr, eingeschraenkt = nullptr, faehigkeit = nullptr;
    HRESULT fehler = S_OK;
    if (SUCCEEDED(info->GetErrorDetails(&beschreibung, &fehler, &eingeschraenkt, &faehigkeit)) && fehler == hr)
        gemerkte_beschreibung = aus_bstr(SysStringLen(eingeschraenkt) > 0 ? eingeschraenkt : beschreibung);
    SysFreeString(beschreibung);
    SysFreeString(eingeschraenkt);
    SysFreeString(faehigkeit);
    return hr;
}

}  // namespace winrt

Breittext dienst::laufzeitfehler_meldung(Ergebnis code) {
    if (code == gemerkter_code && !gemerkte_beschreibung.empty()) return ohne_leerraum_am_ende(gemerkte_beschreibung);
    return ohne_leerraum_am_ende(systemtext(code));
}

}  // namespace plattform
