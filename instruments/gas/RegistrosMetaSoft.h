#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

// Records exchanged with the analyzer maker's program (little-endian, text in CP1252).
enum CodigoMetaSoft : std::uint32_t {
  MS_COMANDO = 776,
  MS_HABILITA_TESTE = 778,
  MS_PACIENTE = 779,
  MS_FASE_ESFORCO = 783,
  MS_REGISTRA_JANELA = 800,
  MS_DADOS_ESTEIRA = 801,
  MS_STATUS = 802,
  MS_DADOS_BICICLETA = 803,
  MS_TIPO_ERGOMETRO = 804,
  MS_NOME_PROGRAMA = 805,
  MS_VO2 = 807,
  MS_AMOSTRA = 808,
  MS_PEDIDO_AMBIENTE = 809,
  MS_AMBIENTE = 810,
  MS_FIM_CALIBRACAO = 811,
};

// Commands of record 776.
enum ComandoMetaSoft : std::int16_t {
  MS_CMD_ESFORCO = 1,
  MS_CMD_PARA = 2,
  MS_CMD_CALIBRA = 3,
  MS_CMD_REPOUSO = 4
};

struct AmostraMetaSoft {
  float VEBTPS = 0, VO2STPD = 0, VCO2STPD = 0, FEO2 = 0, FECO2 = 0, PetO2 = 0, PetCO2 = 0, VT = 0,
        FreqResp = 0;
};

struct PacienteMetaSoft {
  QString Sobrenome;  // the name after its first blank
  QString Nome;       // the name up to its first blank
  QString Prontuario;
  QDate Nascimento;
  bool Masculino = false;
  float Altura = 0;  // cm
  float Peso = 0;    // kg
  int Atividade = 1;
  int OrdemMascara = 0;
};

namespace RegistrosMetaSoft {

QByteArray Comando(std::int16_t comando);  // 776, and 778 with 1
QByteArray FaseEsforco(std::uint8_t estagio);
QByteArray Janela(std::uint32_t identificador);
// Speed km/h to mm/s and grade % to hundredths of a degree, both rounded.
QByteArray DadosEsteira(float velocidade, float inclinacao, int fc, int pas, int pad);
QByteArray DadosBicicleta(int carga, int cadencia, int fc, int pas, int pad);
QByteArray TipoErgometro(std::int16_t primeira, std::int16_t esteira);
QByteArray NomeDoPrograma(const QString& nome, const std::uint8_t flags[3]);
QByteArray Paciente(const PacienteMetaSoft& paciente);
// 3 for "Ativo", 4 for "Atleta", else 1.
int CodigoAtividade(const QString& condicionamento);

// Breath record 808; nothing when short or when its VE field is below 1.
std::optional<AmostraMetaSoft> Amostra(const QByteArray& dados);

std::int32_t LeI32(const QByteArray& dados, int offset);
std::int16_t LeI16(const QByteArray& dados, int offset);

}  // namespace RegistrosMetaSoft
