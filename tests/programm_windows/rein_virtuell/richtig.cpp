// Die richtige Form derselben Probe: die Schnittstelle hat externe Bindung, der Aufruf
// bleibt ein Aufruf ueber die vtable. Dazu eine abstrakte Klasse, deren vtable hier
// entsteht: ihr Platz fuer die rein virtuelle Methode verweist zu Recht auf
// __cxa_pure_virtual (in Daten, nicht in Code).
namespace probe {

struct IProbe {
    virtual int frage() = 0;
};

struct Basis {
    virtual ~Basis();
    virtual int frage() = 0;
};

Basis::~Basis() = default;

}  // namespace probe

int probe_fragen_extern(void* objekt) { return static_cast<probe::IProbe*>(objekt)->frage(); }
