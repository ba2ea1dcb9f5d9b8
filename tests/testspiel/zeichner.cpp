#include "tests/testspiel/zeichner.h"

#include <cstdio>

#include "tests/testspiel/testbild.h"

namespace {

std::string code(const char* was, HRESULT e) {
    char t[96];
    std::snprintf(t, sizeof t, "%s: 0x%08lX", was, static_cast<unsigned long>(e));
    return t;
}

D3DCOLOR farbe(testbild::Farbe f) { return D3DCOLOR_XRGB(f.rot, f.gruen, f.blau); }

struct Ecke {
    float x, y, z, rhw;
    D3DCOLOR farbe;
};
constexpr DWORD eckformat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

SIZE klientgroesse(HWND f) {
    RECT r{};
    GetClientRect(f, &r);
    return {r.right - r.left, r.bottom - r.top};
}

}  // namespace

Zeichner::~Zeichner() {
    if (geraet) geraet->Release();
    if (d3d) d3d->Release();
}

bool Zeichner::anlegen(HWND f, std::string& fehler) {
    fenster = f;
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d) {
        fehler = "Direct3DCreate9 lieferte nichts";
        return false;
    }
    const SIZE g = klientgroesse(f);
    angaben = {};
    angaben.Windowed = TRUE;
    angaben.SwapEffect = D3DSWAPEFFECT_DISCARD;
    angaben.BackBufferFormat = D3DFMT_X8R8G8B8;
    angaben.BackBufferWidth = static_cast<UINT>(g.cx > 0 ? g.cx : 1);
    angaben.BackBufferHeight = static_cast<UINT>(g.cy > 0 ? g.cy : 1);
    angaben.BackBufferCount = 1;
    angaben.hDeviceWindow = f;
    // Den Takt haelt die Schleife des Spiels; Present wartet nicht auf den Bildwechsel.
    angaben.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    const HRESULT e = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, f, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                        &angaben, &geraet);
    if (FAILED(e)) {
        fehler = code("CreateDevice", e);
        return false;
    }
    return true;
}

bool Zeichner::zuruecksetzen(std::string& fehler) {
    const SIZE g = klientgroesse(fenster);
    if (g.cx > 0) angaben.BackBufferWidth = static_cast<UINT>(g.cx);
    if (g.cy > 0) angaben.BackBufferHeight = static_cast<UINT>(g.cy);
    const HRESULT e = geraet->Reset(&angaben);
    if (FAILED(e)) {
        fehler = code("Reset", e);
        return false;
    }
    return true;
}

bool Zeichner::malen(bool schwarz, int block_x, std::string& fehler) {
    const SIZE g = klientgroesse(fenster);
    if (g.cx > 0 && g.cy > 0 && (static_cast<UINT>(g.cx) != angaben.BackBufferWidth ||
                                 static_cast<UINT>(g.cy) != angaben.BackBufferHeight)) {
        if (!zuruecksetzen(fehler)) return false;
    }
    const LONG w = breite(), h = hoehe();
    geraet->BeginScene();
    geraet->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
    if (!schwarz) {
        for (int i = 0; i < 4; ++i) {
            const D3DRECT r{i % 2 ? w / 2 : 0, i / 2 ? h / 2 : 0, i % 2 ? w : w / 2, i / 2 ? h : h / 2};
            geraet->Clear(1, &r, D3DCLEAR_TARGET, farbe(testbild::viertel[i]), 1.0f, 0);
        }
        // Der Block als zwei Dreiecke durch die Zeichenstufe, nicht als Loeschen.
        const float l = static_cast<float>(block_x), o = static_cast<float>(h / 2 - testbild::blockseite / 2);
        const float r = l + testbild::blockseite, u = o + testbild::blockseite;
        const D3DCOLOR c = farbe(testbild::blockfarbe);
        const Ecke ecken[4] = {{l, o, 0.5f, 1.0f, c}, {r, o, 0.5f, 1.0f, c}, {l, u, 0.5f, 1.0f, c}, {r, u, 0.5f, 1.0f, c}};
        geraet->SetRenderState(D3DRS_LIGHTING, FALSE);
        geraet->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        geraet->SetFVF(eckformat);
        geraet->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, ecken, sizeof(Ecke));
    }
    geraet->EndScene();
    const HRESULT e = geraet->Present(nullptr, nullptr, nullptr, nullptr);
    if (e == D3DERR_DEVICELOST) {
        // Zurueck erst, wenn das Geraet es erlaubt; bis dahin zeigt das Spiel nichts Neues.
        if (geraet->TestCooperativeLevel() == D3DERR_DEVICENOTRESET) return zuruecksetzen(fehler);
        return true;
    }
    if (FAILED(e)) {
        fehler = code("Present", e);
        return false;
    }
    return true;
}
