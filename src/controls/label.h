#pragma once
// The text label the screens place by pixel. Font heights follow the
// negative-pixel convention: a negative height is the character height in
// pixels (without internal leading), a positive one the cell height.
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class TLabel : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int Tag READ Tag WRITE SetTag)
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
  Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
  Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
 public:
  explicit TLabel(QWidget* parent = nullptr);

  QString Caption() const { return caption_; }
  void SetCaption(const QString& s);

  // Read and written through the meta-object as well: property("Tag").
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

  // "ARIAL.TTF", "Arial", … ; a file name stands for its family.
  QString FontName() const { return fontName_; }
  void SetFontName(const QString& name);
  int FontHeight() const { return fontHeight_; }
  void SetFontHeight(int h);
  bool Bold() const { return bold_; }
  void SetBold(bool b);
  QColor FontColor() const { return fontColor_; }
  void SetFontColor(const QColor& c);
  // The QFont the label draws with.
  QFont EffectiveFont() const;

  // Background colour, drawn only when not Transparent.
  QColor Color() const { return color_; }
  void SetColor(const QColor& c);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);

  // Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter. With AutoSize, a
  // right-aligned label keeps its right edge.
  Qt::Alignment Alignment() const { return align_; }
  void SetAlignment(Qt::Alignment a);

  // AutoSize: without WordWrap the label takes its text's size; with
  // WordWrap the text wraps at the current width (at least MinWidth), the
  // label takes the widest line's width, never below MinWidth, and the
  // height of the wrapped text: with MinWidth set to the width, it grows
  // only downward.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  int MinWidth() const { return minWidth_; }
  void SetMinWidth(int w);

  // A drop shadow under the text (0 = none), offset right and down.
  int ShadowSize() const { return shadowSize_; }
  void SetShadowSize(int px);
  QColor ShadowColor() const { return shadowColor_; }
  void SetShadowColor(const QColor& c);

  void SetBounds(int left, int top, int width, int height);
  // Re-applies AutoSize now (it is applied on every change anyway).
  void AdjustBounds();

 signals:
  void MouseDown(TLabel* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void MouseUp(TLabel* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void Click(TLabel* sender);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  int tag_ = 0;
  int TextFlags() const;
  QRect TextRect(int width) const;
  void Changed();
  QString caption_;
  QString fontName_ = QStringLiteral("Arial");
  int fontHeight_ = -11;
  bool bold_ = false;
  QColor fontColor_{Qt::black};
  QColor color_{Qt::white};
  bool transparent_ = true;
  Qt::Alignment align_ = Qt::AlignLeft;
  bool autoSize_ = true;
  bool wordWrap_ = false;
  int minWidth_ = 0;
  int shadowSize_ = 0;
  QColor shadowColor_{Qt::white};
  bool leftDown_ = false;
  bool adjusting_ = false;
};

// The family a font name stands for ("ARIAL.TTF" -> the Arial-metric face).
QString ResolveFontFamily(const QString& name);
// A QFont for a height in the negative-pixel convention.
QFont FontForHeight(const QString& name, int height, bool bold);
