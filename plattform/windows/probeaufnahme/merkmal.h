// Jede Uebersetzungseinheit der Probeaufnahme traegt dieses Merkmal. Gelangt irgendein Teil von
// ihr in ein Programm, steht es darin; ein Test sucht es in Kranich-Bild.exe (darf es nicht
// enthalten) und in Kranich-Bild-Probe.exe.
#pragma once

namespace plattform::probe {
namespace {
[[gnu::used]] constexpr char merkmal[] = "Kranich-Probeaufnahme: nur fuer Tests, nie ausliefern";
}  // namespace
}  // namespace plattform::probe
