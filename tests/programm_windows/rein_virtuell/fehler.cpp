// Absichtlich fehlerhaft, als Probe fuer die Pruefung beim Binden: eine abstrakte
// Schnittstelle im anonymen Namensraum, ueber einen Zeiger gerufen. GCC kennt keine Art,
// die sie umsetzt, und ruft stattdessen __cxa_pure_virtual direkt.
namespace {

struct IProbe {
    virtual int frage() = 0;
};

}  // namespace

int probe_fragen_intern(void* objekt) { return static_cast<IProbe*>(objekt)->frage(); }
