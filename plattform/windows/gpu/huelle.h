// Huellen der DXGI- und Direct3D-11-Objekte: jedes Plattformobjekt haelt genau eine
// COM-Referenz und gibt sie in seinem Destruktor frei. Nur fuer plattform/windows.
#pragma once

#include <windows.h>
#include <d3d10.h>
#include <d3d11.h>
#include <dxgi1_2.h>

#include <type_traits>

#include "plattform/gpu.h"

namespace plattform::d3d {

// Haelt eine schon gezaehlte COM-Referenz (uebernommen, nicht neu gezaehlt).
template <class Basis, class I>
class Huelle : public Basis {
public:
    // Takes over p without AddRef; p may be nullptr, and then the destructor releases nothing.
    explicit Huelle(I* p) : com(p) {}
    // It is const so the wrapper can never be pointed at another object and release the wrong
    // reference; it is public so roh and ressource_roh can read it.
    I* const com;

protected:
    // Protected, so only derived classes or deletion through the Basis pointer can end a wrapper;
    // the release here pairs with the reference taken over in the constructor.
    ~Huelle() override {
        if (com) com->Release();
    }
};

// Legt die Huelle H um eine frische Referenz p und gibt sie als Ref<Basis> heraus.
template <class H, class Basis>
void umhuellen(typename std::remove_pointer_t<decltype(H::com)>* p, Ref<Basis>& aus) {
    // The interface type comes from H::com, so p must match that wrapper; for example,
    // umhuellen<Texturhuelle> accepts only ID3D11Texture2D*. A null p, as after a failed COM call,
    // gives an empty Ref instead of a wrapper around nullptr.
    aus = p ? Ref<Basis>::uebernehmen(new H(p)) : Ref<Basis>();
}

// Der COM-Zeiger hinter einem Plattformobjekt (nullptr bleibt nullptr). Alle Objekte
// der Windows-Plattform sind Huellen dieser Art.
template <class I, class Basis>
I* roh(Basis* o) {
    // This static_cast has no check, so o must really be a Huelle<Basis, I> and the type argument
    // has to match the wrapper, e.g. roh<IDXGIAdapter1>(adapter) for an Adapterhuelle.
    return o ? static_cast<Huelle<Basis, I>*>(o)->com : nullptr;
}

using Zielansichthuelle = Huelle<Zielansicht, ID3D11RenderTargetView>;
using Quellansichthuelle = Huelle<Quellansicht, ID3D11ShaderResourceView>;
using Abtasterhuelle = Huelle<Abtaster, ID3D11SamplerState>;
using Vertexprogrammhuelle = Huelle<Vertexprogramm, ID3D11VertexShader>;
using Pixelprogrammhuelle = Huelle<Pixelprogramm, ID3D11PixelShader>;
using Abfragehuelle = Huelle<Abfrage, ID3D11Query>;
using Pufferhuelle = Huelle<Puffer, ID3D11Buffer>;
using Tiefenansichthuelle = Huelle<Tiefenansicht, ID3D11DepthStencilView>;
using Tiefenzustandhuelle = Huelle<Tiefenzustand, ID3D11DepthStencilState>;

// Textures need a description reader, so they get their own class instead of a plain alias like
// the wrappers above.
class Texturhuelle final : public Huelle<Textur, ID3D11Texture2D> {
public:
    using Huelle::Huelle;
    void beschreibung(Texturbeschreibung& b) override;
};

class Geraethuelle final : public Huelle<Grafikgeraet, ID3D11Device> {
public:
    // Haelt die Huelle des unmittelbaren Kontexts von Anfang an, damit jede Abfrage dasselbe
    // Objekt liefert, wie Windows denselben Kontext.
    explicit Geraethuelle(ID3D11Device* g);
    void unmittelbarer_kontext(Ref<Grafikkontext>& kontext) override;
    // Returns GetDeviceRemovedReason, which is S_OK while the device is still usable.
    Ergebnis entfernungsgrund() override;
    Ergebnis mehrfadenschutz_abfragen(Ref<Mehrfadenschutz>& schutz) override;
    Ergebnis dxgigeraet_abfragen(Ref<Dxgigeraet>& geraet) override;
    Ergebnis textur_anlegen(const Texturbeschreibung& b, const Anfangsdaten* anfang, Ref<Textur>& t) override;
    Ergebnis puffer_anlegen(const Pufferbeschreibung& b, const Anfangsdaten* anfang, Ref<Puffer>& p) override;
    Ergebnis zielansicht_anlegen(Ressource* r, Ref<Zielansicht>& ansicht) override;
    Ergebnis quellansicht_anlegen(Ressource* r, Ref<Quellansicht>& ansicht) override;
    Ergebnis tiefenansicht_anlegen(Ressource* r, Ref<Tiefenansicht>& ansicht) override;
    Ergebnis abtaster_anlegen(const Abtasterbeschreibung& b, Ref<Abtaster>& abtaster) override;
    Ergebnis tiefenzustand_anlegen(const Tiefenzustandsbeschreibung& b, Ref<Tiefenzustand>& zustand) override;
    Ergebnis vertexprogramm_anlegen(const Programmcode& code, Ref<Vertexprogramm>& p) override;
    Ergebnis pixelprogramm_anlegen(const Programmcode& code, Ref<Pixelprogramm>& p) override;
    Ergebnis abfrage_anlegen(std::uint32_t art, Ref<Abfrage>& abfrage) override;

private:
    // Owns one reference to the wrapper of the immediate context for the device's whole life; it
    // is set only in the constructor.
    Ref<Grafikkontext> kontext_;
};

class Kontexthuelle final : public Huelle<Grafikkontext, ID3D11DeviceContext> {
public:
    using Huelle::Huelle;
    void zustand_loeschen() override;
    void topologie_setzen(std::uint32_t topologie) override;
    void vertexprogramm_setzen(Vertexprogramm* p) override;
    void pixelprogramm_setzen(Pixelprogramm* p) override;
    void ps_konstanten_setzen(std::uint32_t erster, std::uint32_t anzahl, Puffer* const* puffer) override;
    void ps_abtaster_setzen(std::uint32_t erster, std::uint32_t anzahl, Abtaster* const* abtaster) override;
    void ps_quellen_setzen(std::uint32_t erster, std::uint32_t anzahl, Quellansicht* const* quellen) override;
    void ziel_setzen(Zielansicht* ziel) override;
    void ziel_mit_tiefe_setzen(Zielansicht* ziel, Tiefenansicht* tiefe) override;
    void tiefenzustand_setzen(Tiefenzustand* zustand, std::uint32_t bezugswert) override;
    void sichtbereich_setzen(const Sichtbereich& bereich) override;
    void zeichnen(std::uint32_t ecken, std::uint32_t erste) override;
    void ziel_leeren(Zielansicht* ziel, const float farbe[4]) override;
    void tiefe_leeren(Tiefenansicht* ansicht, std::uint32_t flags, float tiefe, std::uint8_t schablone) override;
    void bereich_kopieren(Ressource* ziel, std::uint32_t ziel_unter, std::uint32_t x, std::uint32_t y,
                          std::uint32_t z, Ressource* quelle, std::uint32_t quell_unter, const Kasten* kasten) override;
    void ressource_kopieren(Ressource* ziel, Ressource* quelle) override;
    void unterressource_schreiben(Ressource* ziel, std::uint32_t unter, const Kasten* kasten, const void* daten,
                                  std::uint32_t zeilenabstand, std::uint32_t scheibenabstand) override;
    Ergebnis abbilden(Ressource* r, std::uint32_t unter, std::uint32_t art, std::uint32_t flags,
                      Abbildung& abbildung) override;
    void abbildung_loesen(Ressource* r, std::uint32_t unter) override;
    void abschicken() override;
    void beginnen(Abfrage* a) override;
    void beenden(Abfrage* a) override;
    Ergebnis daten_holen(Abfrage* a, void* daten, std::uint32_t groesse, std::uint32_t flags) override;
};

// ID3D11Resource hinter einer Textur oder einem Puffer; nullptr fuer nullptr.
ID3D11Resource* ressource_roh(Ressource* r);

}  // namespace plattform::d3d
