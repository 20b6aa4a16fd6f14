#include "SimEletro.h"

#include "SimModuloSemFio.h"
#include "SimModuloUSB.h"
#include "SimModuloUSBR2.h"

namespace {
template <class Modulo>
std::shared_ptr<Modulo> TocaPaciente(typename Modulo::Config config, const QString& serie, double velocidade,
                                     const TParametrosEcg& paciente) {
  if (!serie.isEmpty()) config.Serie = serie;
  config.Velocidade = velocidade;
  auto modulo = std::make_shared<Modulo>(config);
  modulo->TocaEcg(paciente);
  return modulo;
}
}  // namespace

std::shared_ptr<void> CriaSimEletro(int tipo, int porta, const QString& serie, double velocidade,
                                    const TParametrosEcg& paciente) {
  switch (tipo) {
    case 1:
      return TocaPaciente<SimModuloUSB>({}, serie, velocidade, paciente);
    case 2:
      return TocaPaciente<SimModuloUSBR2>({}, serie, velocidade, paciente);
    case 3:
    case 4: {
      SimModuloSemFio::Config config;
      config.Porta = tipo == 3 ? porta : 0;
      auto modulo = TocaPaciente<SimModuloSemFio>(config, serie, velocidade, paciente);
      return modulo->Valido() ? modulo : nullptr;
    }
    default:
      return nullptr;
  }
}
