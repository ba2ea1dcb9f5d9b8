// Das Ersatzfenster: steht fuer OMSI und malt das feste Probebild.
#pragma once

int ersatzfenster_zeigen(double sekunden);
