// Die eigenen COM-Objekte der Aufnahme unter Windows, die Wine ohne Windows.Graphics.Capture
// nie erreicht: die Empfaenger von FrameArrived und Closed mit ihren Anmeldungen, und das
// Warten auf die Antwort der Zugriffsbitte. Statt des Systems rufen sie hier nachgebildete
// Ereignisquellen und Operationen, auch von fremden Faeden.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "plattform/aufnahme.h"
#include "plattform/windows/aufnahme/ereignis_handler.h"
#include "plattform/windows/aufnahme/zugriff.h"

using namespace plattform;
using namespace std::chrono_literals;

namespace {

constexpr IID iid_inspectable = {0xaf86e2e0, 0xb12d, 0x4c6a, {0x9c, 0x5a, 0xd7, 0xaa, 0x65, 0x10, 0x1e, 0x90}};
constexpr IID iid_marshal = {0x00000003, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr HRESULT e_unerlaubter_aufruf = static_cast<HRESULT>(0x8000000Eu);  // E_ILLEGAL_METHOD_CALL
constexpr HRESULT e_zweiter_melder = static_cast<HRESULT>(0x80000018u);  // E_ILLEGAL_DELEGATE_ASSIGNMENT

// Zaehlt die Aufrufe; meldet, wann er zerstoert wird.
class Zaehler final : public Ereignisempfaenger {
public:
    Zaehler(std::atomic<int>* aufrufe, std::atomic<bool>* zerstoert) : aufrufe_(aufrufe), zerstoert_(zerstoert) {}
    ~Zaehler() override { zerstoert_->store(true); }
    void ausgeloest() override { aufrufe_->fetch_add(1); }

private:
    std::atomic<int>* aufrufe_;
    std::atomic<bool>* zerstoert_;
};

TEST(AufnahmeCom, EmpfaengerAntwortetAufIUnknownAgilUndSeineKennungSonstNicht) {
    std::atomic<int> aufrufe{0};
    std::atomic<bool> zerstoert{false};
    auto* h = new winrt::Vorrathandler(winrt::iid_frame_pool_handler, neu<Zaehler>(&aufrufe, &zerstoert));
    const struct {
        const IID* iid;
        HRESULT erwartet;
    } faelle[] = {
        {&IID_IUnknown, S_OK},          {&winrt::iid_frame_pool_handler, S_OK},
        {&winrt::iid_agile, S_OK},      {&winrt::iid_item_handler, E_NOINTERFACE},
        {&iid_inspectable, E_NOINTERFACE}, {&iid_marshal, E_NOINTERFACE},
    };
    for (const auto& f : faelle) {
        void* p = reinterpret_cast<void*>(1);
        EXPECT_EQ(h->QueryInterface(*f.iid, &p), f.erwartet);
        if (f.erwartet == S_OK) {
            EXPECT_EQ(p, static_cast<void*>(static_cast<winrt::IFramePoolHandler*>(h)));
            EXPECT_EQ(static_cast<IUnknown*>(p)->Release(), 1u);
        } else {
            EXPECT_EQ(p, nullptr);
        }
    }
    EXPECT_EQ(h->QueryInterface(IID_IUnknown, nullptr), E_POINTER);

    EXPECT_EQ(h->Invoke(nullptr, nullptr), S_OK);
    EXPECT_EQ(aufrufe.load(), 1);
    h->abschalten();
    EXPECT_TRUE(zerstoert.load());  // der Empfaenger geht mit dem Abschalten
    EXPECT_EQ(h->Invoke(nullptr, nullptr), S_OK);
    EXPECT_EQ(aufrufe.load(), 1);
    EXPECT_EQ(h->Release(), 0u);
}

// Eine Ereignisquelle wie die des Vorrats: haelt die Empfaenger, ruft sie von einem eigenen Faden.
class Quelle {
public:
    ~Quelle() {
        for (auto& e : liste_) e.second->Release();
    }
    HRESULT hinzufuegen(winrt::IFramePoolHandler* h, winrt::Marke* m) {
        std::lock_guard<std::mutex> g(sperre_);
        h->AddRef();
        m->value = ++letzte_marke_;
        liste_.push_back({m->value, h});
        return S_OK;
    }
    void ausloesen() {
        std::lock_guard<std::mutex> g(sperre_);
        for (auto& e : liste_) e.second->Invoke(nullptr, nullptr);
    }
    // Wie viele Verweise jeder gehaltene Empfaenger ausser dem der Quelle noch hat.
    std::vector<ULONG> fremde_verweise() {
        std::lock_guard<std::mutex> g(sperre_);
        std::vector<ULONG> v;
        for (auto& e : liste_) {
            e.second->AddRef();
            v.push_back(e.second->Release() - 1);
        }
        return v;
    }

private:
    std::mutex sperre_;
    INT64 letzte_marke_ = 40;
    std::vector<std::pair<INT64, winrt::IFramePoolHandler*>> liste_;
};

// Nach abschalten(marke) kommt kein Aufruf mehr an, auch wenn die Quelle gerade auf ihrem Faden
// ruft und den Empfaenger weiter haelt (ein gescheitertes remove_FrameArrived).
TEST(AufnahmeCom, NachDemAbschaltenKommtKeinAufrufMehrAuchVonFremdemFaden) {
    std::atomic<int> aufrufe{0};
    std::atomic<bool> zerstoert{false};
    Quelle quelle;
    std::atomic<bool> halt{false};
    {
        winrt::Anmeldungen<winrt::Vorrathandler> anmeldungen;
        Anmeldemarke marke = 0;
        ASSERT_EQ(anmeldungen.anmelden(
                      winrt::iid_frame_pool_handler, neu<Zaehler>(&aufrufe, &zerstoert),
                      [&](winrt::Vorrathandler* h, winrt::Marke* m) { return quelle.hinzufuegen(h, m); }, marke),
                  S_OK);
        EXPECT_EQ(marke, 41);
        std::thread faden([&] {
            while (!halt.load()) quelle.ausloesen();
        });
        const auto ende = std::chrono::steady_clock::now() + 5s;
        while (aufrufe.load() < 100 && std::chrono::steady_clock::now() < ende) std::this_thread::yield();
        anmeldungen.abschalten(marke);
        const int danach = aufrufe.load();
        EXPECT_TRUE(zerstoert.load());
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(aufrufe.load(), danach);
        halt.store(true);
        faden.join();
        EXPECT_GE(danach, 100);
    }
}

// Endet die Huelle eines Vorrats, ohne dass jede Anmeldung abgemeldet wurde (das System haelt die
// Empfaenger dann noch), ruft keiner mehr den Ereignisempfaenger, jeder laesst ihn los, und die
// Anmeldungen halten die Empfaenger nicht mehr.
TEST(AufnahmeCom, AnmeldungenSchaltenAmEndeJedenNochAngemeldetenEmpfaengerAb) {
    std::atomic<int> aufrufe{0};
    std::atomic<bool> zerstoert_a{false}, zerstoert_b{false};
    Quelle quelle;
    {
        winrt::Anmeldungen<winrt::Vorrathandler> anmeldungen;
        Anmeldemarke a = 0, b = 0;
        auto hinzufuegen = [&](winrt::Vorrathandler* h, winrt::Marke* m) { return quelle.hinzufuegen(h, m); };
        ASSERT_EQ(anmeldungen.anmelden(winrt::iid_frame_pool_handler, neu<Zaehler>(&aufrufe, &zerstoert_a),
                                       hinzufuegen, a),
                  S_OK);
        ASSERT_EQ(anmeldungen.anmelden(winrt::iid_frame_pool_handler, neu<Zaehler>(&aufrufe, &zerstoert_b),
                                       hinzufuegen, b),
                  S_OK);
        quelle.ausloesen();
        EXPECT_EQ(aufrufe.load(), 2);
        EXPECT_EQ(quelle.fremde_verweise(), (std::vector<ULONG>{1, 1}));
    }
    EXPECT_TRUE(zerstoert_a.load());
    EXPECT_TRUE(zerstoert_b.load());
    EXPECT_EQ(quelle.fremde_verweise(), (std::vector<ULONG>{0, 0}));
    quelle.ausloesen();
    EXPECT_EQ(aufrufe.load(), 2);
}

TEST(AufnahmeCom, GescheiterteAnmeldungBehaeltNichtsUndLaesstDieMarke) {
    std::atomic<int> aufrufe{0};
    std::atomic<bool> zerstoert{false};
    winrt::Anmeldungen<winrt::Elementhandler> anmeldungen;
    Anmeldemarke marke = 7;
    winrt::IItemHandler* gesehen = nullptr;
    EXPECT_EQ(anmeldungen.anmelden(
                  winrt::iid_item_handler, neu<Zaehler>(&aufrufe, &zerstoert),
                  [&](winrt::Elementhandler* h, winrt::Marke*) {
                      gesehen = h;
                      return E_ACCESSDENIED;
                  },
                  marke),
              E_ACCESSDENIED);
    EXPECT_NE(gesehen, nullptr);
    EXPECT_EQ(marke, 7);
    EXPECT_TRUE(zerstoert.load());  // Empfaenger und Handler sind schon fort
    anmeldungen.abschalten(7);      // unbekannte Marke: nichts geschieht
}

// --- Zugriffsbitte ------------------------------------------------------------------

enum class Verlauf { sofort, spaeter, abgebrochen, gescheitert, gescheitert_ohne_code, anmelden_scheitert };

// Eine IAsyncOperation<AppCapabilityAccessStatus> mit IAsyncInfo, die je nach Verlauf schon in
// put_Completed oder spaeter von einem eigenen Faden fertig wird. Sie haelt den Fertigmelder
// bis zu ihrem Ende, wie eine echte Operation; dann meldet sie seinen letzten Zaehlerstand.
class Operation final : public winrt::IAccessOperation, public winrt::IAsyncInfo {
public:
    Operation(Verlauf v, std::atomic<ULONG>* letzter_stand) : verlauf_(v), letzter_stand_(letzter_stand) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** p) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, winrt::iid_access_operation)) {
            *p = static_cast<winrt::IAccessOperation*>(this);
        } else if (IsEqualIID(iid, winrt::iid_async_info)) {
            *p = static_cast<winrt::IAsyncInfo*>(this);
        } else {
            *p = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++zaehler_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG n = --zaehler_;
        if (n == 0) delete this;
        return n;
    }
    HRESULT STDMETHODCALLTYPE GetIids(ULONG*, IID**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel*) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE put_Completed(winrt::IAccessCompletedHandler* h) override {
        if (verlauf_ == Verlauf::anmelden_scheitert) return e_zweiter_melder;
        melder_ = h;
        melder_->AddRef();
        if (verlauf_ == Verlauf::sofort) {
            zustand_ = winrt::async_fertig;
            melder_->Invoke(this, zustand_);
        } else {
            AddRef();  // der Faden haelt die Operation
            faden_ = std::thread([this] {
                std::this_thread::sleep_for(30ms);
                zustand_ = verlauf_ == Verlauf::spaeter       ? winrt::async_fertig
                           : verlauf_ == Verlauf::abgebrochen ? winrt::async_abgebrochen
                                                              : winrt::async_fehler;
                melder_->Invoke(this, zustand_);
                Release();
            });
            faden_.detach();
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Completed(winrt::IAccessCompletedHandler** h) override {
        *h = melder_;
        if (melder_) melder_->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetResults(INT32* status) override {
        if (zustand_ != winrt::async_fertig) return e_unerlaubter_aufruf;
        *status = zugriff_erlaubt;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_Id(UINT32* kennung) override {
        *kennung = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Status(winrt::AsyncStatus* status) override {
        *status = zustand_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* fehler) override {
        *fehler = zustand_ != winrt::async_fehler           ? S_OK
                  : verlauf_ == Verlauf::gescheitert_ohne_code ? S_OK
                                                              : E_ACCESSDENIED;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Cancel() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Close() override { return S_OK; }

private:
    ~Operation() {
        if (melder_) letzter_stand_->store(melder_->Release());
    }
    Verlauf verlauf_;
    std::atomic<ULONG>* letzter_stand_;
    std::atomic<ULONG> zaehler_{1};
    std::atomic<winrt::AsyncStatus> zustand_{winrt::async_gestartet};
    winrt::IAccessCompletedHandler* melder_ = nullptr;
    std::thread faden_;
};

TEST(AufnahmeCom, ZugriffsbitteWartetAufDieAntwortAufJedemFaden) {
    const struct {
        Verlauf verlauf;
        HRESULT ergebnis;
        std::int32_t status;
    } faelle[] = {
        {Verlauf::sofort, S_OK, zugriff_erlaubt},
        {Verlauf::spaeter, S_OK, zugriff_erlaubt},
        {Verlauf::abgebrochen, e_abgebrochen, -1},
        {Verlauf::gescheitert, E_ACCESSDENIED, -1},
        {Verlauf::gescheitert_ohne_code, E_FAIL, -1},
        {Verlauf::anmelden_scheitert, e_zweiter_melder, -1},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(static_cast<int>(f.verlauf));
        std::atomic<ULONG> letzter_stand{99};
        auto* op = new Operation(f.verlauf, &letzter_stand);
        std::int32_t status = -1;
        EXPECT_EQ(winrt::zugriff_abwarten(op, status), f.ergebnis);
        EXPECT_EQ(status, f.status);
        op->Release();
        // Der Faden der Operation gibt sie zuletzt frei; danach ist der Melder fort.
        const auto ende = std::chrono::steady_clock::now() + 5s;
        while (letzter_stand == 99 && f.verlauf != Verlauf::anmelden_scheitert &&
               std::chrono::steady_clock::now() < ende)
            std::this_thread::sleep_for(1ms);
        if (f.verlauf != Verlauf::anmelden_scheitert) {
            EXPECT_EQ(letzter_stand.load(), 0u);
        }
    }
}

}  // namespace
