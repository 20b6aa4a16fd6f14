/*
 * Picks fixed display texts by command byte and hands them to Responde in order; a byte that
 * matches no case gets no answer.
 */
#include "SimVO2000.h"

void SimVO2000::Recebe(std::uint8_t byte) {
  switch (byte) {
    case 'D':
      Responde("{MEDIR VO2   0=SIM  }");
      break;
    case '0':
      Responde("{AGUARDE...          }");
      Responde("~\r");
      break;
    case 'B':
      Responde("{MEDINDO             }");
      break;
    case 'E':
      Responde("{PRONTO              }");
      break;
    case '1':
      Responde("{CALIBRANDO          }");
      Responde("{CALIBRADO           }");
      break;
    default:
      break;
  }
}
