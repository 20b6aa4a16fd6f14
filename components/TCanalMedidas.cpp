#include "TCanalMedidas.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "TPaintBox.h"

// Keys, focus entry and exit of the key box.
class TCanalMedidas::Filtro : public QObject {
 public:
  explicit Filtro(TCanalMedidas* dono) : dono_(dono) {}

 protected:
  bool eventFilter(QObject* alvo, QEvent* evento) override {
    if (alvo == dono_->caixa_) {
      // A resized box lays the trace out again over its new size.
      if (evento->type() == QEvent::Resize) {
        dono_->CalculaEscala();
        dono_->Repinta();
      }
      return false;
    }
    switch (evento->type()) {
      case QEvent::KeyPress: {
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        dono_->Tecla(tecla->key(), tecla->modifiers().testFlag(Qt::ControlModifier));
        return true;
      }
      case QEvent::FocusIn:
        dono_->Moldura(true);
        break;
      case QEvent::FocusOut:
        dono_->Moldura(false);
        break;
      default:
        break;
    }
    return QObject::eventFilter(alvo, evento);
  }

 private:
  TCanalMedidas* dono_;
};

TCanalMedidas::TCanalMedidas(TPaintBox* caixa, const std::int16_t* amostras, int total,
                             const TEscalasTracado& escalas)
    : caixa_(caixa), total_(std::max(0, total)), amostras_(amostras), escalas_(escalas) {
  const float s25 = escalas_.EscalaDeDescarte(25);
  larguraTotal_ = s25 > 0 ? static_cast<int>(total_ / s25) : 0;
  pontos_.resize(std::max(1, caixa_->width()));
  inicios_[0] = 0;
  fins_[0] = total_;
  topos_[0] = 4000;
  bases_[0] = -4000;

  filtro_ = std::make_unique<Filtro>(this);
  caixaTeclas_ = new QLineEdit(caixa_->parentWidget());
  caixaTeclas_->setFixedWidth(0);
  caixaTeclas_->installEventFilter(filtro_.get());
  caixa_->installEventFilter(filtro_.get());

  caixa_->OnMouseMove = [this](int x, int) {
    if (caixaTeclas_ && !caixaTeclas_->hasFocus()) caixaTeclas_->setFocus();
    if (modoZoom_) return;
    cursorX_ = x;
    MoveCursor();
  };
  caixa_->OnPaint = [this] { Pinta(); };
  caixa_->OnMouseDown = [this](Qt::MouseButton botao, int, int) {
    if (botao == Qt::RightButton && medindo_) Cancela();
  };
  caixa_->OnStartDrag = [this](int, int) {
    if (modoZoom_) {
      arrastoZoom_ = true;
      primeiroMovimento_ = true;
    } else {
      movimentos_ = 0;
      MarcaPonto();
    }
  };
  caixa_->OnDragOver = [this](int x, int y) {
    if (!arrastoZoom_) {
      cursorX_ = x;
      MoveCursor();
      ++movimentos_;
      return;
    }
    TCanvas* c = caixa_->Canvas();
    const TPen antes = c->Pen;
    c->Pen = TPen{CorZoom, 2, psSolid, pmNotXor};
    if (primeiroMovimento_) {
      ancora_ = QPoint(x, y);
      primeiroMovimento_ = false;
    } else {
      Retangulo(*c, ancora_, canto_);
    }
    Retangulo(*c, ancora_, QPoint(x, y));
    retanguloZoom_ = QRect(QPoint(std::min(ancora_.x(), x), std::min(ancora_.y(), y)),
                           QPoint(std::max(ancora_.x(), x), std::max(ancora_.y(), y)));
    c->Pen = antes;
    canto_ = QPoint(x, y);
  };
  caixa_->OnEndDrag = [this](int, int) {
    if (modoZoom_) {
      medindo_ = false;
      AplicaZoom();
    } else if (movimentos_ > 20) {
      MarcaPonto();
    }
  };
  caixa_->SetCursor(-1);
  CalculaEscala();
  Repinta();
}

TCanalMedidas::~TCanalMedidas() {
  if (caixa_) {
    caixa_->OnMouseMove = nullptr;
    caixa_->OnPaint = nullptr;
    caixa_->OnMouseDown = nullptr;
    caixa_->OnStartDrag = nullptr;
    caixa_->OnDragOver = nullptr;
    caixa_->OnEndDrag = nullptr;
  }
  delete caixaTeclas_.data();
}

void TCanalMedidas::Retangulo(TCanvas& c, QPoint a, QPoint b) {
  c.MoveTo(a.x(), a.y());
  c.LineTo(b.x(), a.y());
  c.LineTo(b.x(), b.y());
  c.LineTo(a.x(), b.y());
  c.LineTo(a.x(), a.y());
}

bool TCanalMedidas::TemFoco() const { return caixaTeclas_ && caixaTeclas_->hasFocus(); }

int TCanalMedidas::Amostra(int i) const {
  if (!amostras_ || total_ <= 0) return 0;
  return amostras_[std::clamp(i, 0, total_ - 1)];
}

int TCanalMedidas::AlturaEm(int x) const {
  if (numPontos_ <= 0) return caixa_->height() / 2;
  return pontos_[std::clamp(x, 0, numPontos_ - 1)].y();
}

void TCanalMedidas::CalculaEscala() {
  const int W = caixa_->width(), H = caixa_->height();
  if (pontos_.size() < W) pontos_.resize(W);
  const float s25 = escalas_.EscalaDeDescarte(25);
  const int L = nivel_;
  const long long base0 = static_cast<long long>(fins_[0] - inicios_[0]) * W;
  const int altura = topos_[L] - bases_[L];
  const float upp = escalas_.TaxaAmplitudeVideo_Amostra;
  amostrasPorPixel_ = base0 > 0 ? static_cast<float>(static_cast<double>(s25) * (fins_[L] - inicios_[L]) *
                                                     larguraTotal_ / static_cast<double>(base0))
                                : 0;
  numPontos_ = 0;
  if (altura != 0 && total_ > 0 && amostras_ && amostrasPorPixel_ > 0 && upp > 0 && H > 0) {
    fatorVertical_ = static_cast<float>(topos_[0] - bases_[0]) / static_cast<float>(altura);
    const float k = static_cast<float>(H - 1) / static_cast<float>(std::abs(altura));
    const int y0 = static_cast<int>(topos_[L] * k);
    float p = static_cast<float>(inicios_[L]);
    int i = inicios_[L];
    for (int x = 0; x < W; ++x) {
      pontos_[x] = QPoint(x, y0 - static_cast<int>(Amostra(i) * fatorVertical_ / upp));
      p += amostrasPorPixel_;
      i = static_cast<int>(p);
    }
    numPontos_ = W;
  }
  TopoVisivel = static_cast<float>(topos_[L]);
  BaseVisivel = static_cast<float>(bases_[L]);
  const float taxa = escalas_.TaxaDeAmostragem > 0 ? static_cast<float>(escalas_.TaxaDeAmostragem) : 1;
  TempoInicial = inicios_[L] * 1000.0f / taxa;
  TempoFinal = fins_[L] * 1000.0f / taxa;
  linhaX1_ = linhaX2_ = linhaY1_ = linhaY2_ = -1;
}

void TCanalMedidas::AlteraEscalas(const TEscalasTracado& escalas) {
  escalas_ = escalas;
  const float s25 = escalas_.EscalaDeDescarte(25);
  larguraTotal_ = s25 > 0 ? static_cast<int>(total_ / s25) : 0;
  CalculaEscala();
  Repinta();
}

void TCanalMedidas::Repinta() { caixa_->Repinta(); }

void TCanalMedidas::Pinta() {
  linhaMostrada_ = false;
  cursorMostrado_ = false;
  TCanvas* c = caixa_->Canvas();
  c->Brush = TBrush{caixa_->Color, bsSolid};
  c->FillRect(QRect(QPoint(0, 0), c->Size()));
  const TPen antes = c->Pen;
  if (numPontos_ > 1) {
    c->Pen = TPen{CorTracado, 1, psSolid, pmCopy};
    c->Polyline(numPontos_ == pontos_.size() ? pontos_ : pontos_.mid(0, numPontos_));
  }
  c->Pen = antes;
  if (TemFoco()) Moldura(true);
  if (pulaLinha_) {
    pulaLinha_ = false;
  } else {
    MostraLinha();
  }
  MoveCursor();
}

void TCanalMedidas::Moldura(bool mostra) {
  const int W = caixa_->width(), H = caixa_->height();
  TCanvas* c = caixa_->Canvas();
  const TPen antes = c->Pen;
  c->Pen = mostra ? TPen{CorMoldura, 1, psSolid, pmCopy} : TPen{caixa_->Color, 1, psSolid, pmNotXor};
  c->MoveTo(0, 0);
  c->LineTo(W - 1, 0);
  c->LineTo(W - 1, H - 1);
  c->LineTo(0, H - 1);
  c->LineTo(0, 0);
  c->Pen = antes;
}

void TCanalMedidas::DesenhaCursor(int x, int y) {
  const int W = caixa_->width(), H = caixa_->height();
  TCanvas* c = caixa_->Canvas();
  const TPen antes = c->Pen;
  const TBrush pincel = c->Brush;
  c->Pen = TPen{CorCursor, 1, psSolid, pmNotXor};
  c->Brush.Style = bsClear;
  const auto linha = [c](int x1, int y1, int x2, int y2) {
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
  };
  const auto alvo = [&](int r, int de, int ate) {
    c->Ellipse(x - r, y - r, x + r, y + r);
    linha(x, y - de, x, y - ate);
    linha(x, y + de, x, y + ate);
    linha(x - de, y, x - ate, y);
    linha(x + de, y, x + ate, y);
  };
  switch (tipo_) {
    case 0:
      linha(x, 2, x, H - 2);
      linha(2, y, W - 2, y);
      break;
    case 1:
      linha(x, y - 10, x, y + 10);
      linha(x - 10, y, x + 10, y);
      break;
    case 2:
      alvo(10, 4, 12);
      break;
    case 3:
      alvo(20, 4, 24);
      break;
    case 4:
      linha(x, 2, x, H - 2);
      linha(x - 5, y, x + 5, y);
      break;
    default:
      linha(x, y - 5, x, y + 5);
      linha(2, y, W - 2, y);
      break;
  }
  c->Pen = antes;
  c->Brush = pincel;
}

void TCanalMedidas::MostraCursor() {
  if (cursorMostrado_) return;
  DesenhaCursor(cursorX_, cursorY_);
  desenhadoX_ = cursorX_;
  desenhadoY_ = cursorY_;
  cursorMostrado_ = true;
}

void TCanalMedidas::EscondeCursor() {
  if (!cursorMostrado_) return;
  DesenhaCursor(desenhadoX_, desenhadoY_);
  cursorMostrado_ = false;
}

void TCanalMedidas::DesenhaLinha() {
  TCanvas* c = caixa_->Canvas();
  const TPen antes = c->Pen;
  c->Pen = TPen{CorLinha, 1, psSolid, pmNotXor};
  c->MoveTo(linhaX1_, linhaY1_);
  c->LineTo(linhaX2_, linhaY2_);
  c->Pen = antes;
}

void TCanalMedidas::MostraLinha() {
  if (linhaMostrada_) return;
  DesenhaLinha();
  linhaMostrada_ = true;
}

void TCanalMedidas::EscondeLinha() {
  if (!linhaMostrada_) return;
  DesenhaLinha();
  linhaMostrada_ = false;
}

void TCanalMedidas::MoveCursor() {
  EscondeCursor();
  const int W = caixa_->width();
  cursorX_ = std::max(1, std::min(cursorX_, W - 2));
  cursorY_ = AlturaEm(cursorX_);
  if (armado_) {
    medindo_ = true;
    armado_ = false;
    EscondeLinha();
    linhaX1_ = linhaX2_ = cursorX_;
    linhaY1_ = linhaY2_ = cursorY_;
  } else if (medindo_) {
    EscondeLinha();
    linhaX2_ = cursorX_;
    linhaY2_ = cursorY_;
    CalculaMedida();
    MostraLinha();
  }
  MostraCursor();
}

void TCanalMedidas::CalculaMedida() {
  const int L = nivel_;
  const int ultima = std::max(0, total_ - 1);
  PrimeiraAmostra = std::clamp(static_cast<int>(linhaX1_ * amostrasPorPixel_) + inicios_[L], 0, ultima);
  SegundaAmostra = std::clamp(static_cast<int>(linhaX2_ * amostrasPorPixel_) + inicios_[L], 0, ultima);
  TerceiraAmostra = std::clamp(SegundaAmostra + Deslocamento, 0, ultima);
  if (Deslocamento > 0 && amostrasPorPixel_ > 0) {
    const int maximo = std::max(0, std::min(caixa_->width(), static_cast<int>(pontos_.size())) - 1);
    linhaX2_ = std::clamp(static_cast<int>((TerceiraAmostra - inicios_[L]) / amostrasPorPixel_), 0, maximo);
    linhaY2_ = AlturaEm(linhaX2_);
  }
  PrimeiroValor = Amostra(PrimeiraAmostra);
  SegundoValor = Amostra(SegundaAmostra);
  TerceiroValor = Amostra(TerceiraAmostra);
  if (OnMedida) OnMedida(nullptr);
}

void TCanalMedidas::MarcaPonto() {
  if (!medindo_) {
    armado_ = true;
    return;
  }
  medindo_ = false;
  if (OnFimMedida) OnFimMedida(nullptr);
}

void TCanalMedidas::Cancela() {
  medindo_ = false;
  armado_ = false;
  EscondeLinha();
}

void TCanalMedidas::Tecla(int tecla, bool ctrl) {
  switch (tecla) {
    case Qt::Key_Left:
      cursorX_ -= ctrl ? 5 : 1;
      MoveCursor();
      break;
    case Qt::Key_Right:
      cursorX_ += ctrl ? 5 : 1;
      MoveCursor();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      MarcaPonto();
      MoveCursor();
      break;
    case Qt::Key_Escape:
      Cancela();
      break;
    default:
      break;
  }
}

int TCanalMedidas::AlteraTipoMedida(int tipo) {
  if (tipo >= 0 && tipo <= 5) {
    EscondeCursor();
    tipo_ = tipo;
    MostraCursor();
  }
  return tipo_;
}

void TCanalMedidas::AlteraAmostras(const std::int16_t* amostras, int total) {
  amostras_ = amostras;
  total_ = std::max(0, total);
  cursorMostrado_ = linhaMostrada_ = false;
  medindo_ = armado_ = modoZoom_ = arrastoZoom_ = false;
  pulaLinha_ = true;
  movimentos_ = 0;
  cursorX_ = cursorY_ = desenhadoX_ = desenhadoY_ = 100;
  nivel_ = 0;
  fins_[0] = total_;
  const float s25 = escalas_.EscalaDeDescarte(25);
  larguraTotal_ = s25 > 0 ? static_cast<int>(total_ / s25) : 0;
  CalculaEscala();
  Repinta();
}

void TCanalMedidas::IniciaZoom() {
  if (nivel_ >= NiveisZoom) return;
  modoZoom_ = true;
  arrastoZoom_ = false;
  caixa_->SetCursor(0);
}

void TCanalMedidas::TerminaZoom() {
  modoZoom_ = false;
  caixa_->SetCursor(-1);
}

void TCanalMedidas::DesfazZoom() {
  if (nivel_ <= 0) return;
  --nivel_;
  medindo_ = false;
  pulaLinha_ = true;
  CalculaEscala();
  Repinta();
}

void TCanalMedidas::AplicaZoom() {
  const int L = nivel_;
  const QRect& z = retanguloZoom_;
  const int largura = z.right() - z.left();
  const int altura = topos_[L] - bases_[L];
  const int H = caixa_->height();
  if (static_cast<int>(largura * amostrasPorPixel_) <= 10 || L >= NiveisZoom || altura == 0 || H <= 1) {
    Repinta();
    return;
  }
  const float k = static_cast<float>(H - 1) / static_cast<float>(std::abs(altura));
  const int topo = static_cast<int>(topos_[L] - z.top() / k);
  const int base = static_cast<int>(topos_[L] - z.bottom() / k);
  if (topo == base) {  // a rectangle of no height
    Repinta();
    return;
  }
  const int N = L + 1;
  inicios_[N] = std::clamp(static_cast<int>(z.left() * amostrasPorPixel_) + inicios_[L], 0, total_);
  fins_[N] = std::clamp(static_cast<int>(z.right() * amostrasPorPixel_) + inicios_[L], 0, total_);
  topos_[N] = topo;
  bases_[N] = base;
  nivel_ = N;
  pulaLinha_ = true;
  CalculaEscala();
  modoZoom_ = arrastoZoom_ = medindo_ = false;
  caixa_->SetCursor(-1);
  if (OnZoom) OnZoom(nullptr);
  Repinta();
}
