#pragma once

// The gas values the console shows (one sample's, or the analyzer's latest); -1 means absent.
struct TValoresGas {
  float VE = -1, VO2 = -1, VCO2 = -1, VO2Rel = -1, VCO2Rel = -1, VEVO2 = -1, VEVCO2 = -1;
  float FeO2 = -1, FeCO2 = -1, QR = -1, VO2FC = -1, Borg = -1, SpO2 = -1, FR = -1;
  float Potencia = 0, PotenciaRel = 0, VC = -1;
  int FC = 0;
};
