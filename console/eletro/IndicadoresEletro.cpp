/*
 * Turns raw readings of the module into what the console displays or asks: firmware action,
 * battery and reception colours, electrode panels and limits. The functions keep no state, so the
 * caller supplies both the reading and any earlier stamp.
 */
#include "IndicadoresEletro.h"

namespace {
// posicao counts from 1, and the caller must have checked the length.
int DigitoFirmware(const QString& s, int posicao) { return s[posicao - 1].unicode() - '0'; }
}  // namespace

AcaoFirmware VerificaVersaoFirmware(const QString& s) {
  if (s.size() < 3) return AcaoFirmware::Nenhuma;
  if (s[2] == '.') return AcaoFirmware::AvisoSuporte;
  if (s.size() < 6) return AcaoFirmware::Nenhuma;
  // The characters are weighted like hexadecimal digits, skipping the point at position 4.
  // "V01.18" gives 256 + 16 + 8 = 0x118 and asks for the update; "VP1.19" gives one more, and the
  // -1 brings it to the same limit.
  const int n = s[1] == 'P' ? 256 * DigitoFirmware(s, 3) + 16 * DigitoFirmware(s, 5) + DigitoFirmware(s, 6) - 1
                            : 4096 * DigitoFirmware(s, 2) + 256 * DigitoFirmware(s, 3) + 16 * DigitoFirmware(s, 5) +
                                  DigitoFirmware(s, 6);
  return n <= 0x118 ? AcaoFirmware::PerguntaAtualizacao : AcaoFirmware::Nenhuma;
}

TColor CorBateria(int porcento) {
  if (porcento <= 10) return clRed;
  if (porcento <= 50) return clYellow;
  return clLime;
}

QString DicaBateria(int horas, int minutos) {
  return QString::number(horas) + " horas e " + QString::number(minutos) +
         " minutos para acabar a bateria, aproximadamente";
}

TColor CorRecepcao(int amostras) { return amostras >= 1195 && amostras <= 1205 ? clGreen : clRed; }

// The limit is strict: a stamp of 100 expires at 111, not at 110.
bool InatividadeExpirada(int carimbo, int agora) { return carimbo + 10 < agora; }

const std::array<const char*, PaineisEletrodos::N> PaineisEletrodos::Nomes = {
    "PanelBD", "PanelBE", "PanelPE", "PanelMA", "PanelV1", "PanelV2",
    "PanelV3", "PanelV4", "PanelV5", "PanelV6", "PanelPD"};

PaineisEletrodos CoresEletrodos(int palavra) {
  PaineisEletrodos p;
  p.Cores.fill(clGreen);
  const int s = palavra & 0x0FFF;
  // With all eight of these bits set only PD turns red; the other panels stay green, whatever the
  // BD and MA bits say.
  if ((s & 0x0FF0) == 0x0FF0) {
    p.Cores[10] = clRed;
  } else {
    // Bits of BD, BE, PE, MA, V1..V6 in the panel order.
    constexpr int bits[10] = {0x0004, 0x0010, 0x0020, 0x0002, 0x0040, 0x0080, 0x0100, 0x0200, 0x0400, 0x0800};
    for (int i = 0; i < 10; ++i)
      if (s & bits[i]) p.Cores[static_cast<std::size_t>(i)] = clRed;
  }
  // Read from the full word, because the mask in s has dropped bit 15.
  p.Saturacao = (palavra & 0x8000) ? clRed : clGreen;
  return p;
}

bool FCMaxima(int valor, int maximo) { return valor >= maximo; }
