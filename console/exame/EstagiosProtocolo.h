#pragma once

#include <QString>
#include <QStringList>

constexpr float KmPorMilha = 1.609344f;
constexpr float MilhasPorKm = 0.62137119f;

// The stage rows of a protocol as the console reads them.
struct EstagioProtocolo {
  QString Tempo;  // "MM:SS", end of the stage from the start of exercise
  float Velocidade = 0;
  float Elevacao = 0;
};

// Text of a protocol's stages that cannot run: no rows, or a TEMPO not of
// the form MM:SS; empty when they are fine.
QString ProblemaEstagios(const QString& nomeProtocolo, const QList<EstagioProtocolo>& estagios);

// Result of the stage search.
struct BuscaEstagio {
  int Resultado = 0;   // 30 inside the protocol, 40 past its last stage, 0 not in exercise
  int Indice = 0;      // IndiceEstagio
  int FimDoEstagio = 0;  // mmss
};
// The stage of the elapsed exercise seconds; the kept index never goes back.
// The stages must have passed ProblemaEstagios.
BuscaEstagio VerificaEstagio(const QList<EstagioProtocolo>& estagios, int segundos, int indiceAtual);

// Stage speed in km/h (mph stages converted) and in the display unit.
float VelocidadeKmh(float velocidade, bool estagioEmMph);
float VelocidadeExibida(float velocidade, bool estagioEmMph, bool exibeMph);

// Stage text: "150 W" for a cycle ergometer; "2,7 km/h  10,0%" or
// "1,7 mph  10,0%" for a treadmill (sufixo "%" or " %").
QString TextoEstagio(const EstagioProtocolo& estagio, bool bicicleta, bool estagioEmMph, bool exibeMph,
                     const QString& sufixo = "%");

// Treadmill status line 1: speed, grade and distance in the display unit.
QString LinhaEsteira1(float velocidadeKmh, float inclinacao, float distanciaKm, bool exibeMph);
// Status line 2: "Bruce    Ativa    1" or "X  Ativa  Rampa".
QString LinhaEsteira2(const QString& protocolo, bool rampa, const QString& estado, int indiceEstagio);
