#include <gtest/gtest.h>

#include <QAction>
#include <QDate>
#include <QTime>

#include "../storage/AmbienteBase.h"
#include "AmbienteConsole.h"
#include "DataModuleTolvex.h"
#include "Dialogs.h"
#include "EntradaVoran.h"
#include "TErgometria.h"
#include "TSQLConnection.h"
#include "frmAguardeWorklist.h"
#include "frmExamesWorklist.h"
#include "main.h"

// The console opens the worklist window and follows it: without a module no
// new exam starts; an exam in progress chosen in the lower grid opens for review.
TEST(WorklistConsole, AbreExameEmAndamentoPelaJanelaDoWorklist) {
  PastasNovas pastas;
  const QString base = BaseComExameWorklistEmAndamento();
  RespondedorFila respostas;
  int modo = -1, exame = -1, resultado = -1;
  QStringList mensagens;
  bool criadasNoOcioso = false;
  OpcoesEntradaVoran opcoes;
  opcoes.AoIniciar = [&](TpJanelaMonitorECG& janela) {
    // Both windows exist, owned by the main window, once it is idle.
    criadasNoOcioso = pFrmExamesWorklist && pFrmAguardeWorklist && pFrmExamesWorklist->parent() == &janela &&
                      pFrmAguardeWorklist->parent() == &janela;
    {
      RoteiroModal roteiro({[&](QWidget* w) {
        auto* wl = qobject_cast<TpFrmExamesWorklist*>(w);
        if (!wl) return;
        respostas.Limpa();
        wl->pStringGridWorklistDblClick();
        mensagens = respostas.Textos();
        wl->pDBGridAndamentoDblClick();
      }});
      janela.Acao("pMenuItemWorklist")->trigger();
    }
    resultado = pFrmExamesWorklist ? pFrmExamesWorklist->result() : -1;
    modo = janela.ModoDoExame();
    exame = pErgometria ? pErgometria->GetNumeroExame() : -1;
    respostas.Responde(IDYES);
    respostas.Responde(IDYES);
    respostas.Responde(IDYES);
    janela.Acao("pMenuItemSair")->trigger();
  };
  EXPECT_EQ(EntradaVoran(opcoes), 0);
  EXPECT_TRUE(criadasNoOcioso);
  EXPECT_EQ(mensagens, QStringList{"Não é possível iniciar novo exame. Eletro Ausente."});
  EXPECT_EQ(resultado, 10);
  EXPECT_EQ(modo, 20);
  EXPECT_EQ(exame, 7);
  EXPECT_EQ(pFrmExamesWorklist, nullptr);
  EXPECT_EQ(pFrmAguardeWorklist, nullptr);
}
