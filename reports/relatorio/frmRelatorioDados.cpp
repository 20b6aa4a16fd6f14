// Blocks of the "Dados" tab sheet that every page uses: header and footer strips.
#include "frmRelatorio.h"

namespace {

// Fills a footer strip with the clinic's name and phone, 6 units high like the strip itself. The
// left positions are parameters because the same two fields go on strips of different widths: at
// 42 the name ends at 237, before the phone at 250, and at 58 it ends at 253, before the phone at
// 325.
void RelatorioDadosFooter(TBloco* bloco, TDataSource* fonte, int esquerdaNome, int esquerdaTelefone) {
  bloco->Color = clWhite;
  auto* nome = bloco->TextoBD("pDBTextCopyrightNome", esquerdaNome, 0, 195, 6, fonte, "Nome", 5);
  auto* telefone =
      bloco->TextoBD("pDBTextCopyrightTelefone", esquerdaTelefone, 0, 72, 6, fonte, "Telefone", 5, taCentro);
  for (TTextoBDBloco* t : {nome, telefone}) {
    t->Font.Name = "Arial";
    t->Font.Color = clBlack;
  }
}

}  // namespace

// Builds the shared strips from the users data source, which has to exist by now because the
// fields are bound to it here.
void TpFrmRelatorio::CriaAbaDados() {
  TDataSource* usuarios = pDataSourceUsuarios.get();
  pPanelCabecalho = NovoBloco("Dados", "pPanelCabecalho", 504, 92);
  // The logo ends at 152, where the clinic's texts begin; they run to 496, the right edge of the
  // title bar below.
  auto* logo = pPanelCabecalho->Adiciona<TFiguraBDBloco>("pDBImageLogotipo", 8, 4, 144, 54);
  logo->Fonte_ = usuarios;
  logo->Campo = "LOGOTIPO";
  auto* nome = pPanelCabecalho->TextoBD("pDBTextClinicaNome", 152, 8, 344, 16, usuarios, "NOME", 14, taCentro);
  nome->Font.Bold = true;
  pPanelCabecalho->TextoBD("pDBTextClinicaEndereco", 152, 26, 344, 14, usuarios, "ENDERECO", 11, taCentro);
  pPanelCabecalho->TextoBD("pDBTextClinicaTelefone", 152, 42, 344, 14, usuarios, "TELEFONE", 11, taCentro);
  // The grey bar spans 62 to 88 and the title label 66 to 86, so the label sits inside it.
  auto* barra = pPanelCabecalho->Adiciona<TFormaBloco>("pLabelTituloCabecalho", 8, 62, 488, 26);
  barra->Pen.Color = clBlack;
  barra->Brush.Color = RGB(230, 230, 230);
  auto* titulo = pPanelCabecalho->Rotulo("pLabelTituloRelatorio", 8, 66, 488, 20, "Teste de Esforço Cardiopulmonar",
                                         16, taCentro);
  titulo->Font.Bold = true;

  pPanelCopyright = NovoBloco("Dados", "pPanelCopyright", 504, 6);
  RelatorioDadosFooter(pPanelCopyright, usuarios, 42, 250);
  pPanelCopyrightPaisagem = NovoBloco("Dados", "pPanelCopyrightPaisagem", 712, 6);
  RelatorioDadosFooter(pPanelCopyrightPaisagem, usuarios, 58, 325);
}
