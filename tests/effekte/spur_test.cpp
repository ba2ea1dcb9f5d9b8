// Warnungen des Uebersetzers (unter Windows die von D3DCompile) stehen mit BILD_SPUR als
// Spurzeilen im Protokoll, eine je Zeile des Uebersetzers; der Ersatz gibt sie ueber sein
// Grafikangebot vor. Ein eigenes Programm, weil die Spur ihr Budget einmal je Prozess aus
// BILD_SPUR liest: ctest setzt es fuer dieses Programm.
#include <gtest/gtest.h>

#include <string>

#include "effekte/programme.h"
#include "plattform/ersatz/gpu/grafikangebot.h"
#include "protokoll/protokoll.h"
#include "tests/effekte/kettenlauf.h"

TEST(Uebersetzerwarnungen, JeZeileEineSpurzeileLeereZeilenNicht) {
    ASSERT_TRUE(Protokoll::spur_an()) << "BILD_SPUR nicht gesetzt";
    plattform::ersatz::grafikangebot().uebersetzer_meldung =
        "probe.hlsl(3,5): warning X3206: implicit truncation of vector type\r\n\r\nzweite Zeile\n";
    Kettenlauf lauf;
    ASSERT_TRUE(lauf.geraet_anlegen());
    testing::internal::CaptureStdout();
    std::string fehler;
    const bool gestartet = lauf.effekte.starten(lauf.geraet.get(), fehler);
    const std::string ausgabe = testing::internal::GetCapturedStdout();
    plattform::ersatz::grafikangebot_zuruecksetzen();
    ASSERT_TRUE(gestartet) << fehler;

    std::string erwartet;
    for (int i = 0; i < programm_anzahl; ++i) {
        const std::string name = programm_quelle(static_cast<Programm>(i)).name;
        erwartet += "spur: Shader " + name + ": probe.hlsl(3,5): warning X3206: implicit truncation of vector type\n";
        erwartet += "spur: Shader " + name + ": zweite Zeile\n";
    }
    EXPECT_EQ(ausgabe, erwartet);
}
