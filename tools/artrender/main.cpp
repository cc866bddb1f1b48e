// artrender: renders one SVG art source for one layout.
//
//   artrender --rsvg <rsvg-convert> --svg <in.svg> --out <out.png|out.bmp>
//             --scale <s> [--grid <cols> <rows>]
//             [--page-height <px> [--anchor center|top]]
//             [--matte <#rrggbb>] [--key <#rrggbb>]
//
// Sizes. The SVG's own width and height are design units of the 800-wide
// layout. A cell of the grid (the whole picture without --grid) becomes
// round(cell width x s) x round(cell height x s) pixels, halves to even, the
// same rounding the screens use for their positions; the picture is exactly
// cols x rows cells, so every cell boundary falls on a whole pixel and a
// strip always divides evenly by its grid.
//
// Full-screen pictures (--page-height, the layout's own pixel height): the
// SVG is a canvas wider and taller than the layout; the picture is the whole
// canvas width scaled by s, and a band of page-height pixels cut from it,
// centred on the canvas (--anchor center, for screens placed from the
// screen's middle) or from its top (--anchor top, for screens placed from
// the layout's top).
//
// BMP output is 24-bit: transparent pixels become the --key colour (when
// given), the rest is laid over the --matte colour (white by default), so
// that antialiased edges blend into the colour the picture is shown on.
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <optional>

namespace {

struct Options {
  QString rsvg, svg, out;
  double scale = 0;
  int cols = 1, rows = 1;
  int pageHeight = 0;  // 0: not full-screen
  bool anchorTop = false;
  QColor matte = Qt::white;
  std::optional<QColor> key;
};

[[noreturn]] void Fail(const QString& message) {
  std::fprintf(stderr, "artrender: %s\n", qPrintable(message));
  std::exit(1);
}

int RoundHalfEven(double x) { return static_cast<int>(std::nearbyint(x)); }

double ParseLength(const QString& text, const char* what) {
  QString t = text.trimmed();
  if (t.endsWith(QLatin1String("px"))) t.chop(2);
  bool ok = false;
  double v = t.toDouble(&ok);
  if (!ok || v <= 0) Fail(QStringLiteral("the SVG's %1 must be a plain positive number, not \"%2\"").arg(QLatin1String(what), text));
  return v;
}

// The root element's width and height, in design units.
QSizeF SvgDesignSize(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) Fail(QStringLiteral("cannot read %1").arg(path));
  QXmlStreamReader xml(&f);
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement) {
      if (xml.name() != QLatin1String("svg")) Fail(QStringLiteral("%1: the root element is not <svg>").arg(path));
      const auto a = xml.attributes();
      if (!a.hasAttribute(QLatin1String("width")) || !a.hasAttribute(QLatin1String("height")))
        Fail(QStringLiteral("%1: the root <svg> needs width and height (design units)").arg(path));
      return {ParseLength(a.value(QLatin1String("width")).toString(), "width"),
              ParseLength(a.value(QLatin1String("height")).toString(), "height")};
    }
  }
  Fail(QStringLiteral("%1: not an SVG file (%2)").arg(path, xml.errorString()));
}

QString Num(double v) { return QString::number(v, 'g', 12); }

QImage Rasterise(const Options& o, const QStringList& geometry, QSize expected) {
  QProcess p;
  QStringList args = geometry;
  args << o.svg;
  p.start(o.rsvg, args);
  if (!p.waitForStarted()) Fail(QStringLiteral("cannot start %1").arg(o.rsvg));
  p.closeWriteChannel();
  p.waitForFinished(-1);
  QByteArray png = p.readAllStandardOutput();
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    Fail(QStringLiteral("rsvg-convert failed on %1: %2").arg(o.svg, QString::fromLocal8Bit(p.readAllStandardError())));
  QImage img;
  if (!img.loadFromData(png, "PNG")) Fail(QStringLiteral("rsvg-convert gave no PNG for %1").arg(o.svg));
  if (img.size() != expected)
    Fail(QStringLiteral("%1 rendered at %2x%3, expected %4x%5")
             .arg(o.svg).arg(img.width()).arg(img.height()).arg(expected.width()).arg(expected.height()));
  return img.convertToFormat(QImage::Format_ARGB32);
}

QImage ToBmpImage(const QImage& src, const Options& o) {
  QImage out(src.size(), QImage::Format_RGB888);
  const int mr = o.matte.red(), mg = o.matte.green(), mb = o.matte.blue();
  for (int y = 0; y < src.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    for (int x = 0; x < src.width(); ++x) {
      const QRgb px = line[x];  // not premultiplied
      const int a = qAlpha(px);
      QColor c;
      if (o.key && a < 64) {
        c = *o.key;
      } else {
        auto mix = [a](int fg, int bg) { return (fg * a + bg * (255 - a) + 127) / 255; };
        c = QColor(mix(qRed(px), mr), mix(qGreen(px), mg), mix(qBlue(px), mb));
        // A blended pixel must never be mistaken for the transparent colour.
        if (o.key && c.rgb() == o.key->rgb()) c = QColor(c.red() ^ 1, c.green(), c.blue());
      }
      out.setPixelColor(x, y, c);
    }
  }
  if (o.key && out.pixelColor(0, out.height() - 1).rgb() != o.key->rgb())
    Fail(QStringLiteral("%1: the bottom-left pixel must be transparent, since it gives the transparent colour").arg(o.svg));
  return out;
}

Options ParseArgs(const QStringList& a) {
  Options o;
  auto need = [&](int i, int n) {
    if (i + n >= a.size()) Fail(QStringLiteral("%1 needs %2 value(s)").arg(a[i]).arg(n));
  };
  for (int i = 1; i < a.size(); ++i) {
    const QString& k = a[i];
    if (k == QLatin1String("--rsvg")) { need(i, 1); o.rsvg = a[++i]; }
    else if (k == QLatin1String("--svg")) { need(i, 1); o.svg = a[++i]; }
    else if (k == QLatin1String("--out")) { need(i, 1); o.out = a[++i]; }
    else if (k == QLatin1String("--scale")) { need(i, 1); o.scale = a[++i].toDouble(); }
    else if (k == QLatin1String("--grid")) { need(i, 2); o.cols = a[++i].toInt(); o.rows = a[++i].toInt(); }
    else if (k == QLatin1String("--page-height")) { need(i, 1); o.pageHeight = a[++i].toInt(); }
    else if (k == QLatin1String("--anchor")) {
      need(i, 1);
      const QString v = a[++i];
      if (v != QLatin1String("top") && v != QLatin1String("center")) Fail(QStringLiteral("--anchor is top or center"));
      o.anchorTop = v == QLatin1String("top");
    }
    else if (k == QLatin1String("--matte")) { need(i, 1); o.matte = QColor(a[++i]); if (!o.matte.isValid()) Fail(QStringLiteral("bad --matte")); }
    else if (k == QLatin1String("--key")) { need(i, 1); o.key = QColor(a[++i]); if (!o.key->isValid()) Fail(QStringLiteral("bad --key")); }
    else Fail(QStringLiteral("unknown argument %1").arg(k));
  }
  if (o.rsvg.isEmpty() || o.svg.isEmpty() || o.out.isEmpty()) Fail(QStringLiteral("--rsvg, --svg and --out are required"));
  if (!(o.scale > 0)) Fail(QStringLiteral("--scale must be positive"));
  if (o.cols < 1 || o.rows < 1 || o.cols > 64 || o.rows > 64) Fail(QStringLiteral("--grid takes 1..64 columns and rows"));
  if (o.pageHeight < 0 || (o.pageHeight > 0 && (o.cols != 1 || o.rows != 1)))
    Fail(QStringLiteral("a full-screen picture has no grid"));
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  // Images and a child process only: no window system needed.
  QCoreApplication app(argc, argv);
  const Options o = ParseArgs(app.arguments());
  const QSizeF design = SvgDesignSize(o.svg);

  QStringList geometry;
  QSize size;
  if (o.pageHeight > 0) {
    const double s = o.scale;
    const int width = RoundHalfEven(design.width() * s);
    const double bandDesign = o.pageHeight / s;
    if (bandDesign > design.height() + 1e-6)
      Fail(QStringLiteral("%1: the canvas is %2 units tall, the layout needs %3").arg(o.svg, Num(design.height()), Num(bandDesign)));
    const double top = o.anchorTop ? 0.0 : (design.height() - bandDesign) / 2.0;
    geometry << QStringLiteral("--zoom") << Num(s) << QStringLiteral("--page-width") << QString::number(width)
             << QStringLiteral("--page-height") << QString::number(o.pageHeight)
             << (QStringLiteral("--top=") + Num(-top * s));
    size = QSize(width, o.pageHeight);
  } else {
    const double cw = design.width() / o.cols, ch = design.height() / o.rows;
    const int pcw = RoundHalfEven(cw * o.scale), pch = RoundHalfEven(ch * o.scale);
    if (pcw < 1 || pch < 1) Fail(QStringLiteral("%1: a cell would be empty").arg(o.svg));
    // Scaled per axis so that a design cell maps exactly onto its whole
    // pixels: no half-covered edge row, every cell boundary on a pixel.
    size = QSize(pcw * o.cols, pch * o.rows);
    geometry << QStringLiteral("--width") << QString::number(size.width()) << QStringLiteral("--height")
             << QString::number(size.height());
  }
  geometry << QStringLiteral("--format") << QStringLiteral("png");
  const QImage img = Rasterise(o, geometry, size);

  bool saved;
  if (o.out.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive))
    saved = ToBmpImage(img, o).save(o.out, "BMP");
  else
    saved = img.save(o.out, "PNG");
  if (!saved) Fail(QStringLiteral("cannot write %1").arg(o.out));
  return 0;
}
