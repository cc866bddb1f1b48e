// artrender: renders one SVG art source for one layout.
//
//   artrender --rsvg <rsvg-convert> --svg <in.svg> --out <out.png|out.bmp>
//             --scale <s> [--grid <cols> <rows>]
//             [--page-size <w>x<h> --layout-size <w>x<h> [--anchor center|top]]
//             [--matte <#rrggbb>] [--key <#rrggbb>] [--density <f>]
//
// Sizes. The SVG's own width and height are design units of the 800-wide
// layout. A cell of the grid (the whole picture without --grid) becomes
// round(cell width x s) x round(cell height x s) pixels, halves to even, the
// same rounding the screens use for their positions; the picture is exactly
// cols x rows cells, so every cell boundary falls on a whole pixel and a
// strip always divides evenly by its grid.
//
// Full-screen pictures (--page-size): the screens centre them on the
// monitor, which is often larger than the layout, so the picture is larger
// too and the scene runs on past the layout's edges. The SVG's user space puts
// the layout's design area at x 0..800, y 0..(layout height / s), that is
// 600 units (640 on the 1280x1024 layout); its viewBox is the canvas, which
// reaches out past the design area on every side (for example
// "-240 -100 1280 800"), one user unit per design unit. The picture is a
// page-size band of the canvas at scale s, centred on design x 400 and, in
// height, where the screen's own middle falls: on design y 300 for screens
// placed from the screen's middle (--anchor center), on the middle of the
// layout's height for screens placed from the layout's top (--anchor top).
// The picture and the layout must differ by even numbers of pixels, so that
// the screens' "div 2" centring puts the design area exactly on the pixels
// where they place their controls.
//
// Dense monitors (--density f): the same picture for a monitor with f device
// pixels to each layout pixel. Every size above is worked out at scale s
// first and then multiplied by f and rounded (per cell for a strip), so the
// picture is round(w x f) x round(h x f) device pixels for the w x h layout
// pixels of its plain copy: divided by f and rounded, that gives back w x h
// exactly (the error is at most half a pixel divided by f), which is the
// size the screens lay the picture out at.
//
// BMP output is 24-bit: transparent pixels become the --key colour (when
// given), the rest is laid over the --matte colour (white by default), so
// that antialiased edges blend into the colour the picture is shown on.
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QCoreApplication>
#include <QImage>
#include <QPointF>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSize>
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
  double density = 1;
  int cols = 1, rows = 1;
  QSize page;  // empty: not full-screen
  QSize layout;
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

// The root element's width and height (design units) and its viewBox, the
// user-space rectangle they show (the whole width and height from 0, 0 when
// there is none).
struct SvgFrame {
  QSizeF size;
  QRectF viewBox;
};

SvgFrame ReadSvgFrame(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) Fail(QStringLiteral("cannot read %1").arg(path));
  QXmlStreamReader xml(&f);
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement) {
      if (xml.name() != QLatin1String("svg")) Fail(QStringLiteral("%1: the root element is not <svg>").arg(path));
      const auto a = xml.attributes();
      if (!a.hasAttribute(QLatin1String("width")) || !a.hasAttribute(QLatin1String("height")))
        Fail(QStringLiteral("%1: the root <svg> needs width and height (design units)").arg(path));
      SvgFrame frame;
      frame.size = {ParseLength(a.value(QLatin1String("width")).toString(), "width"),
                    ParseLength(a.value(QLatin1String("height")).toString(), "height")};
      frame.viewBox = QRectF(QPointF(0, 0), frame.size);
      if (a.hasAttribute(QLatin1String("viewBox"))) {
        const QString text = a.value(QLatin1String("viewBox")).toString();
        const QStringList parts =
            text.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
        double v[4];
        bool ok = parts.size() == 4;
        for (int i = 0; ok && i < 4; ++i) v[i] = parts[i].toDouble(&ok);
        if (!ok || !(v[2] > 0) || !(v[3] > 0))
          Fail(QStringLiteral("%1: the viewBox \"%2\" is not four numbers with a positive size").arg(path, text));
        frame.viewBox = QRectF(v[0], v[1], v[2], v[3]);
      }
      return frame;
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

QSize ParseSize(const QString& option, const QString& text) {
  const QStringList wh = text.split(QLatin1Char('x'));
  bool okW = false, okH = false;
  const QSize size = wh.size() == 2 ? QSize(wh[0].toInt(&okW), wh[1].toInt(&okH)) : QSize();
  if (!okW || !okH || size.width() < 1 || size.height() < 1)
    Fail(QStringLiteral("%1 takes <width>x<height> in pixels, not \"%2\"").arg(option, text));
  return size;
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
    else if (k == QLatin1String("--density")) { need(i, 1); o.density = a[++i].toDouble(); }
    else if (k == QLatin1String("--grid")) { need(i, 2); o.cols = a[++i].toInt(); o.rows = a[++i].toInt(); }
    else if (k == QLatin1String("--page-size")) { need(i, 1); o.page = ParseSize(a[i], a[i + 1]); ++i; }
    else if (k == QLatin1String("--layout-size")) { need(i, 1); o.layout = ParseSize(a[i], a[i + 1]); ++i; }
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
  if (!(o.density >= 1) || o.density > 4) Fail(QStringLiteral("--density takes 1 to 4"));
  if (o.cols < 1 || o.rows < 1 || o.cols > 64 || o.rows > 64) Fail(QStringLiteral("--grid takes 1..64 columns and rows"));
  if (o.page.isValid() && (o.cols != 1 || o.rows != 1)) Fail(QStringLiteral("a full-screen picture has no grid"));
  if (o.page.isValid() != o.layout.isValid()) Fail(QStringLiteral("--page-size and --layout-size go together"));
  if (o.page.isValid()) {
    const QSize margin = o.page - o.layout;
    if (margin.width() < 0 || margin.height() < 0 || margin.width() % 2 != 0 || margin.height() % 2 != 0)
      Fail(QStringLiteral("--page-size must be the layout size plus an even number of pixels each way"));
    if (o.layout.width() != RoundHalfEven(800 * o.scale))
      Fail(QStringLiteral("--layout-size: the layout is 800 design units wide at --scale"));
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  // Images and a child process only: no window system needed.
  QCoreApplication app(argc, argv);
  const Options o = ParseArgs(app.arguments());
  const SvgFrame frame = ReadSvgFrame(o.svg);
  const QSizeF design = frame.size;

  QStringList geometry;
  QSize size;
  if (o.page.isValid()) {
    const double s = o.scale;
    const QRectF& box = frame.viewBox;
    // One user unit per design unit, or the screens' design numbers would
    // not land on what is drawn at them.
    if (std::abs(box.width() - design.width()) > 1e-6 || std::abs(box.height() - design.height()) > 1e-6)
      Fail(QStringLiteral("%1: a full-screen canvas needs a viewBox as large as its width and height").arg(o.svg));
    const double middleY = o.anchorTop ? o.layout.height() / (2.0 * s) : 300.0;
    const QRectF band(400.0 - o.page.width() / (2.0 * s), middleY - o.page.height() / (2.0 * s),
                      o.page.width() / s, o.page.height() / s);
    const double tol = 1e-6;
    if (band.left() < box.left() - tol || band.right() > box.right() + tol || band.top() < box.top() - tol ||
        band.bottom() > box.bottom() + tol)
      Fail(QStringLiteral("%1: the canvas is x %2..%3, y %4..%5; a %6x%7 picture at scale %8 needs x %9..%10, y %11..%12")
               .arg(o.svg, Num(box.left()), Num(box.right()), Num(box.top()), Num(box.bottom()))
               .arg(o.page.width())
               .arg(o.page.height())
               .arg(Num(s), Num(band.left()), Num(band.right()), Num(band.top()), Num(band.bottom())));
    // Where the canvas's top-left corner lands on the page, in device
    // pixels; the band is the same one the plain copy shows, f times denser.
    const double f = o.density, zoom = s * f;
    size = QSize(RoundHalfEven(o.page.width() * f), RoundHalfEven(o.page.height() * f));
    const double left = -(band.left() - box.left()) * zoom, top = -(band.top() - box.top()) * zoom;
    geometry << QStringLiteral("--zoom") << Num(zoom) << QStringLiteral("--page-width") << QString::number(size.width())
             << QStringLiteral("--page-height") << QString::number(size.height())
             << (QStringLiteral("--left=") + Num(left)) << (QStringLiteral("--top=") + Num(top));
  } else {
    const double cw = design.width() / o.cols, ch = design.height() / o.rows;
    const int lcw = RoundHalfEven(cw * o.scale), lch = RoundHalfEven(ch * o.scale);
    if (lcw < 1 || lch < 1) Fail(QStringLiteral("%1: a cell would be empty").arg(o.svg));
    const int pcw = RoundHalfEven(lcw * o.density), pch = RoundHalfEven(lch * o.density);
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
