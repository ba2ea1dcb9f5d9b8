// Der Einstieg des Programms: Befehlszeile, Betriebsart, Startzeile und Uebergabe an
// die Ueberwachung. Das Ergebnis ist der Exit-Code des Prozesses.
#pragma once

int einstieg(int anzahl, const char16_t* const* argumente);
