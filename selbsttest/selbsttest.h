// Der Selbsttest: die echte Verarbeitung an einem eigenen Fenster, Punkt fuer Punkt geprueft.
#pragma once

int selbsttest();
