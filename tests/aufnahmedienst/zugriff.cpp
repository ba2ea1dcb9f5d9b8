// GraphicsCaptureAccess.RequestAccessAsync: eine echte asynchrone Operation, die auf einem
// anderen Faden fertig wird, mit der Antwort, die der Test eingestellt hat.
#include "tests/aufnahmedienst/zugriff.h"

#include <mutex>
#include <thread>

namespace dienst {
namespace {

constexpr HRESULT e_illegal_method_call = static_cast<HRESULT>(0x8000000E);
constexpr HRESULT e_illegal_delegate_assignment = static_cast<HRESULT>(0x80000018);

class Operation final : public Objekt<IAccessOperation, IAsyncInfo> {
public:
    HRESULT STDMETHODCALLTYPE put_Completed(IAccessCompletedHandler* handler) override {
        if (!handler) return E_INVALIDARG;
        AsyncStatus jetzt;
        {
            std::lock_guard<std::mutex> g(sperre_);
            if (gesetzt_) return e_illegal_delegate_assignment;
            gesetzt_ = true;
            jetzt = status_;
            if (jetzt == Started) {
                handler_ = std::make_unique<Gehalten<IAccessCompletedHandler>>(handler);
                return S_OK;
            }
        }
        // Schon fertig: wie unter Windows sofort, auf dem Faden des Aufrufers.
        handler->Invoke(this, jetzt);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Completed(IAccessCompletedHandler** handler) override {
        if (!handler) return E_POINTER;
        std::lock_guard<std::mutex> g(sperre_);
        *handler = handler_ ? handler_->handler.weitergeben() : nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetResults(Zugriffsstatus* status) override {
        if (!status) return E_POINTER;
        std::lock_guard<std::mutex> g(sperre_);
        if (status_ == Error) return fehler_;
        if (status_ != Completed) return e_illegal_method_call;
        *status = antwort_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Id(UINT32* kennung) override {
        if (!kennung) return E_POINTER;
        *kennung = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Status(AsyncStatus* status) override {
        if (!status) return E_POINTER;
        std::lock_guard<std::mutex> g(sperre_);
        *status = status_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* fehler) override {
        if (!fehler) return E_POINTER;
        std::lock_guard<std::mutex> g(sperre_);
        *fehler = status_ == Error ? fehler_ : S_OK;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Cancel() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Close() override {
        std::lock_guard<std::mutex> g(sperre_);
        handler_.reset();
        return S_OK;
    }

    // Auf dem Faden der Antwort.
    void fertig(Zugriffsantwort antwort) {
        std::unique_ptr<Gehalten<IAccessCompletedHandler>> h;
        AsyncStatus jetzt;
        {
            std::lock_guard<std::mutex> g(sperre_);
            if (antwort == Zugriffsantwort::fehler) {
                status_ = Error;
                fehler_ = E_ACCESSDENIED;
            } else {
                status_ = Completed;
                antwort_ = antwort == Zugriffsantwort::erlaubt ? zugriff_erlaubt : zugriff_vom_nutzer_verweigert;
            }
            jetzt = status_;
            h = std::move(handler_);
        }
        // Der Handler wird nach dem Aufruf losgelassen, wie die Laufzeit es tut.
        if (h) h->handler->Invoke(this, jetzt);
    }

private:
    const wchar_t* klassenname() const override {
        return L"Windows.Foundation.IAsyncOperation`1<Windows.Security.Authorization.AppCapabilityAccess."
               L"AppCapabilityAccessStatus>";
    }
    std::mutex sperre_;
    AsyncStatus status_ = Started;
    Zugriffsstatus antwort_ = zugriff_vom_system_verweigert;
    HRESULT fehler_ = S_OK;
    bool gesetzt_ = false;
    std::unique_ptr<Gehalten<IAccessCompletedHandler>> handler_;
    Lebend<Art::operation> zaehlung_;
};

}  // namespace

HRESULT zugriff_erbitten(INT32 art, IAccessOperation** operation) {
    if (!operation) return E_POINTER;
    *operation = nullptr;
    erhoehen("zugriff_erbeten");
    setzen("zugriff_art", art);
    Ref<Operation> op = neu<Operation>();
    // Die Antwort kommt spaeter und von anderswo, wie die des Systems nach seiner Rueckfrage.
    Ref<Operation> fuer_faden = op;
    std::thread([o = std::move(fuer_faden)]() mutable {
        Sleep(30);
        o->fertig(einstellung().zugriff);
        o.leeren();
    }).detach();
    *operation = op.weitergeben();
    return S_OK;
}

}  // namespace dienst
