#include "panorama.h"

#include "core/captiontables.h"
#include "embroider.h"
#include "motifs.h"

#include <QHash>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>
#include <array>
#include <cmath>

namespace tavrel::art {

using namespace wool;

namespace {

constexpr double Ground = 245;        // feet of the figures
constexpr double BandTop = 35;        // the main band lies between the two borders
constexpr double BandBottom = 262;
constexpr double InscriptionTop = 41;
constexpr double LetterHeight = 12;
constexpr double InscriptionInset = 14;   // from the start of its Latin row

// One episode: the motifs from left to right, motifs repeated to fill a long
// stretch, and the part of it that is sea (fractions of its width).
struct Script {
    const char *items;
    const char *repeat;
    double seaFrom = -1, seaTo = -1;
    bool storm = false;
};

// Index = commentary line (episode); 0 is the opening motif.
const std::array<Script, 53> &scripts() {
    static const std::array<Script, 53> s = {{
        {"", ""},
        {"throne lord<", ""},
        {"tree lord< rider< rider< burn", ""},
        {"throne kneel< monk< monk<", ""},
        {"hall throne bishop< lordp< soldier<", ""},
        {"kingp lord< lord< horse tree", ""},
        {"rider hound rider", "rider rider hound tree"},
        {"ruin monk< fallen monk monk<", "tree woman< fallen monk<"},
        {"hall table lord< worker<", ""},
        {"rider worker< worker< boat", "", 0.6, 1.0},
        {"tree gallop<", ""},
        {"throne kneel< lord< soldier< tree", ""},
        {"kingp worker< worker< lord< tree", ""},
        {"tree worker tree worker< tree worker tree", ""},
        {"shipw worker< worker shipw", ""},
        {"worker worker shipe", "", 0.45, 1.0},
        {"porter soldier", ""},
        {"porter cart worker tree", ""},
        {"bishopp monk shipe", "", 0.3, 1.0},
        {"soldier horse shiph shipc", "", 0.3, 1.0},
        {"shipl ship", "", 0.0, 1.0},
        {"ships", "", 0.0, 1.0, true},
        {"shipb horse soldier", "", 0.0, 0.55},
        {"rider sheep< cow< pig<", ""},
        {"house fire cook< worker worker< fire cook< lord< tree", ""},
        {"table bishopp< lord<", ""},
        {"throne lord<", ""},
        {"worker castle worker<", ""},
        {"tree kingp soldier< soldier< rider<", ""},
        {"burn woman child tree burn soldier< tree", ""},
        {"rider rider soldier", "rider rider soldier"},
        {"rider soldierp soldier tree", ""},
        {"tree soldier jarl< soldier< soldier<", ""},
        {"riderkp rider rider", ""},
        {"charge charge", ""},
        {"archer archer archer", ""},
        {"charge charge soldier< soldier< soldier< soldier<", ""},
        {"charge fallen soldier<", ""},
        {"horsefall fallen charge< soldier< fallen", ""},
        {"riderb charge charge", ""},
        {"riderkp charge soldier< soldier< fallen", ""},
        {"archer soldier soldier< soldier< fallen archer soldier< jarl<", "soldier<"},
        {"charge fallen banner", ""},
        {"soldier soldier charge charge", ""},
        {"soldier archer siege soldier soldier tree", "charge soldier"},
        {"charge charge riderk soldier< castle tree soldier< woman<", ""},
        {"hall soldier bell cross tree", ""},
        {"kingp woman< worker< woman< child<", ""},
        {"kingp cross jarl< lord<", ""},
        {"shipx ship ship", "", 0.0, 1.0},
        {"ship town woman< worker<", "", 0.0, 0.32},
        {"cross monk bell", ""},
        {"bellchurch kingp< bishop< monk< woman< tree", "tree sheep house tree cow lord tree"},
    }};
    return s;
}

double itemWidth(const QString &name) {
    static const QHash<QString, double> w = {
        {"throne", 70}, {"kneel", 48}, {"fallen", 80}, {"rider", 110}, {"riderk", 110}, {"riderkp", 110},
        {"riderb", 110}, {"charge", 130}, {"gallop", 120}, {"horse", 100}, {"horsefall", 110}, {"hound", 56},
        {"sheep", 46}, {"cow", 66}, {"pig", 44}, {"ship", 240}, {"shipl", 240}, {"shipc", 240}, {"ships", 240},
        {"shiph", 240}, {"shipx", 240}, {"shipe", 240}, {"shipb", 220}, {"shipw", 220}, {"boat", 140},
        {"hall", 160}, {"church", 120}, {"ruin", 120}, {"bellchurch", 124}, {"castle", 150}, {"siege", 150},
        {"house", 90}, {"burn", 90}, {"town", 240}, {"tree", 56}, {"table", 200}, {"cart", 190},
        {"fire", 60}, {"porter", 140}, {"bell", 140}, {"cross", 52}, {"banner", 64},
    };
    return w.value(name, 44);   // a standing figure
}

struct Item {
    QString name;
    int f = 1;
};

QList<Item> parse(const char *text) {
    QList<Item> items;
    for (QString t : QString::fromLatin1(text).split(' ', Qt::SkipEmptyParts)) {
        Item it;
        if (t.endsWith('<')) {
            it.f = -1;
            t.chop(1);
        }
        it.name = t;
        items << it;
    }
    return items;
}

const QColor Tunics[6] = {Madder, WoadLight, Green, Weld, MadderLight, Buff};
const QColor Coats[5] = {Buff, WoadLight, Weld, MadderLight, Green};

// Draws one motif in the stretch [left, left + width).
void drawItem(Needle &n, const Item &it, double left, double width, int k, bool storm) {
    const QString &m = it.name;
    const double cx = left + width / 2;
    const int f = it.f;
    const QColor tunic = Tunics[k % 6];
    const QColor coat = Coats[k % 5];
    Pose pose;
    auto shipAt = [&](double w, ShipKind kind, bool lantern = false) {
        const double x = f > 0 ? left + (width - w) / 2 : left + (width + w) / 2;
        ship(n, x, Ground, f, w, kind, storm, lantern);
    };
    if (m == "throne") enthroned(n, cx, Ground, f, Who::King);
    else if (m == "king" || m == "kingp") {
        pose.pointing = m == "kingp";
        person(n, cx, Ground, Who::King, f, WoadLight, pose);
    } else if (m == "lord" || m == "lordp") {
        pose.pointing = m == "lordp";
        person(n, cx, Ground, Who::Lord, f, tunic, pose);
    } else if (m == "soldier" || m == "soldierp") {
        pose.pointing = m == "soldierp";
        pose.lance = !pose.pointing;
        person(n, cx, Ground, Who::Soldier, f, k % 2 ? Buff : WoadLight, pose);
    } else if (m == "archer") person(n, cx, Ground, Who::Archer, f, tunic);
    else if (m == "bishop" || m == "bishopp") {
        pose.pointing = m == "bishopp";
        person(n, cx, Ground, Who::Bishop, f, Green, pose);
    } else if (m == "monk") person(n, cx, Ground, Who::Monk, f, GreenDark);
    else if (m == "woman") person(n, cx, Ground, Who::Woman, f, k % 2 ? Weld : WoadLight);
    else if (m == "child") person(n, cx, Ground, Who::Lord, f, MadderLight, pose, 0.62);
    else if (m == "worker") person(n, cx, Ground, Who::Worker, f, tunic);
    else if (m == "cook") person(n, cx, Ground, Who::Cook, f, tunic);
    else if (m == "jarl") person(n, cx, Ground, Who::Jarl, f, Madder);
    else if (m == "kneel") kneeling(n, cx, Ground, f, tunic);
    else if (m == "fallen") fallen(n, cx, Ground, f, tunic);
    else if (m == "rider") horse(n, cx, Ground, f, coat, true, Who::Soldier, Buff, pose);
    else if (m == "riderk" || m == "riderkp") {
        pose.pointing = m == "riderkp";
        horse(n, cx, Ground, f, Weld, true, Who::King, Madder, pose);
    } else if (m == "riderb") horse(n, cx, Ground, f, WoadLight, true, Who::Bishop, Green, pose);
    else if (m == "charge") {
        pose.lowered = true;
        horse(n, cx - f * 10, Ground, f, coat, true, Who::Soldier, k % 2 ? Buff : WoadLight, pose);
    } else if (m == "gallop") {
        pose.lowered = true;
        pose.lance = false;
        horse(n, cx, Ground, f, coat, true, Who::Lord, tunic, pose);
    } else if (m == "horse") horse(n, cx, Ground, f, coat, false, Who::Lord, tunic);
    else if (m == "horsefall") {
        pose.lowered = true;
        horse(n, cx, Ground - 6, f, coat, false, Who::Lord, tunic, pose, -38);
    } else if (m == "hound") beast(n, cx, Ground, f, Beast::Hound, k % 2 ? Buff : Weld);
    else if (m == "sheep") beast(n, cx, Ground, f, Beast::Sheep, Buff);
    else if (m == "cow") beast(n, cx, Ground, f, Beast::Cow, Madder);
    else if (m == "pig") beast(n, cx, Ground, f, Beast::Pig, MadderLight);
    else if (m == "ship") shipAt(220, ShipKind::Crew);
    else if (m == "shipl") shipAt(220, ShipKind::Crew, true);
    else if (m == "shipc") shipAt(220, ShipKind::Crew);
    else if (m == "ships") shipAt(220, ShipKind::Crew);
    else if (m == "shiph") shipAt(220, ShipKind::Horses);
    else if (m == "shipx") shipAt(220, ShipKind::Cross, true);
    else if (m == "shipe") shipAt(210, ShipKind::Empty);
    else if (m == "shipb") shipAt(200, ShipKind::Beached);
    else if (m == "shipw") shipAt(200, ShipKind::Building);
    else if (m == "boat") shipAt(120, ShipKind::Empty);
    else if (m == "hall") hall(n, left + 5, Ground, width - 10);
    else if (m == "church" || m == "bellchurch") church(n, left + 8, Ground, false, m == "bellchurch");
    else if (m == "ruin") church(n, left + 8, Ground, true, false);
    else if (m == "castle" || m == "siege") castle(n, left + 5, Ground, m == "siege");
    else if (m == "house" || m == "burn") house(n, left + 10, Ground, m == "burn");
    else if (m == "town") townWall(n, left + 5, Ground, width - 10);
    else if (m == "tree") tree(n, cx, Ground, k, 160);
    else if (m == "table") feastTable(n, left + 5, Ground, width - 10);
    else if (m == "cart") cart(n, f > 0 ? left : left + width, Ground, f);
    else if (m == "fire") cookFire(n, left + 12, Ground);
    else if (m == "porter") porters(n, cx, Ground, f, false);
    else if (m == "bell") porters(n, cx, Ground, f, true);
    else if (m == "cross") crossBearer(n, cx, Ground, f);
    else if (m == "banner") banner(n, cx, Ground);
}

// One thing drawn on the strip: its horizontal reach in units (generous: what it
// holds may stick out) and its own seed, so that it draws the same stitches
// whichever stripe of the picture it is drawn into.
struct Piece {
    double x0, x1;
    std::uint64_t seed;
    std::function<void(Needle &)> draw;
};

std::uint64_t seedOf(std::uint64_t a, std::uint64_t b) { return (a + 1) * 0x9E3779B97F4A7C15ull ^ (b + 7) * 0xC2B2AE3D27D4EB4Full; }

void addEpisode(std::vector<Piece> &pieces, int episode, double lo, double hi) {
    const Script &s = scripts()[std::size_t(episode)];
    QList<Item> items = parse(s.items);
    const QList<Item> repeat = parse(s.repeat);
    const double avail = hi - lo - 16;
    double used = 0;
    for (const Item &it : items) used += itemWidth(it.name);
    for (int r = 0; !repeat.isEmpty(); ++r) {
        const Item &next = repeat[r % repeat.size()];
        if (used + itemWidth(next.name) > avail * 0.85) break;
        items << next;
        used += itemWidth(next.name);
    }
    // Sea first, so the ships ride on it, and the ground line elsewhere.
    const double span = hi - lo;
    const bool storm = s.storm;
    int k = 0;
    auto add = [&](double x0, double x1, std::function<void(Needle &)> draw) {
        pieces.push_back({x0, x1, seedOf(std::uint64_t(episode), std::uint64_t(k++)), std::move(draw)});
    };
    if (s.seaFrom >= 0) {
        const double a = lo + span * s.seaFrom, b = lo + span * s.seaTo;
        add(a - 10, b + 10, [=](Needle &n) { waves(n, a, b, Ground, storm); });
        if (a > lo) add(lo - 10, a + 10, [=](Needle &n) { groundLine(n, lo, a, Ground); });
        if (b < hi) add(b - 10, hi + 10, [=](Needle &n) { groundLine(n, b, hi, Ground); });
    } else {
        add(lo - 10, hi + 10, [=](Needle &n) { groundLine(n, lo, hi, Ground); });
    }
    if (items.isEmpty()) return;
    // Spread the motifs evenly; if they are too many, let them close up.
    const double gap = (avail - used) / items.size();
    double x = lo + 8 + std::max(gap, 0.0) / 2;
    const double squeeze = used > avail ? avail / used : 1.0;
    int kk = episode * 3;
    for (const Item &it : items) {
        const double w = itemWidth(it.name) * squeeze;
        const int ki = kk++;
        add(x - 140, x + w + 140, [=](Needle &n) { drawItem(n, it, x, w, ki, storm); });
        x += w + std::max(gap, 0.0);
    }
}

void addBorders(std::vector<Piece> &pieces, int width) {
    const QColor animals[5] = {Madder, WoadLight, Green, Weld, MadderLight};
    const QColor bars[3] = {WoadDark, Madder, Green};
    // The four edge lines, in lengths that the stripes cut where they fall.
    for (int x = 0; x < width; x += 400) {
        const double a = x, b = std::min(width, x + 400);
        pieces.push_back({a - 10, b + 10, seedOf(9000, std::uint64_t(x)), [=](Needle &n) {
                              for (double y : {3.0, BandTop - 1, BandBottom, 293.0})
                                  n.stem(QPolygonF({QPointF(a, y), QPointF(b, y)}), Brown, 2.2, 6);
                          }});
    }
    const double unit = 68;
    int k = 0;
    for (double x = 4; x < width; x += unit, ++k) {
        const QColor bar1 = bars[k % 3], bar2 = bars[(k + 1) % 3];
        const QColor a1 = animals[k % 5], a2 = animals[(k + 2) % 5];
        const int kind = k;
        pieces.push_back({x - 40, x + unit + 40, seedOf(9001, std::uint64_t(k)), [=](Needle &n) {
                              borderBar(n, x, 7, BandTop - 5, bar1);
                              borderBar(n, x + 4, BandBottom + 5, 289, bar2);
                              const int f = kind % 2 ? -1 : 1;
                              const double ax = x + 38;
                              if (kind % 3 == 0) borderBird(n, ax, BandTop - 4, f, a1);
                              else borderBeast(n, ax, BandTop - 4, f, a1);
                              if (kind % 3 == 1) borderBird(n, ax + 4, 289, -f, a2);
                              else borderBeast(n, ax + 4, 289, -f, a2);
                          }});
    }
}

// Draws `pieces` over linen, `scale` pixels per unit, in stripes on as many
// threads as the machine has: a stripe draws every piece that reaches into it,
// so the result does not depend on the number of threads.
QImage render(const std::vector<Piece> &pieces, int width, int height, int scale, int threads) {
    QImage img(width * scale, height * scale, QImage::Format_RGB32);
    uchar *bits = img.bits();
    const qsizetype stride = img.bytesPerLine();
    constexpr int Stripe = 1024;
    const int count = (width + Stripe - 1) / Stripe;
    std::atomic<int> next{0};
    auto work = [&] {
        for (int k = next++; k < count; k = next++) {
            const int x0 = k * Stripe, x1 = std::min(width, x0 + Stripe);
            QImage view(bits + qsizetype(x0) * scale * 4, (x1 - x0) * scale, height * scale, stride,
                        QImage::Format_RGB32);
            linenGround(view, Linen, x0 * scale, 0, scale);
            QPainter p(&view);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.scale(scale, scale);
            p.translate(-x0, 0);
            for (const Piece &piece : pieces) {
                if (piece.x1 <= x0 || piece.x0 >= x1) continue;
                Needle n(p, piece.seed);
                piece.draw(n);
            }
        }
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
    for (std::thread &t : pool) t.join();
    return img;
}

} // namespace

QImage drawPanorama(const QStringList &latin, int scale, int threads) {
    std::vector<Piece> pieces;
    addBorders(pieces, PanoramaWidth);
    // The opening motif: a tree on the left edge of the story.
    pieces.push_back({-10, 120, 1000, [](Needle &n) {
                          tree(n, 28, Ground, 1, 170);
                          groundLine(n, 0, 50, Ground);
                      }});
    for (int e = 1; e <= 52; ++e) {
        const CommentaryRow &row = CommentaryTable[std::size_t(e)];
        const double lo = row.lower;
        const double hi = row.upper == NoUpper ? PanoramaWidth : row.upper;
        addEpisode(pieces, e, lo, hi);
    }
    // The inscriptions across the top of the main band, each beginning where its
    // Latin row begins. One that would run into the next row's is stitched in two
    // smaller lines, squeezed if it must, as embroiderers fitted a text to its room.
    for (int i = 0; i < latin.size() && i + 1 < int(LatinTable.size()); ++i) {
        const ScriptRow &row = LatinTable[std::size_t(i + 1)];
        const QString text = latin[i];
        if (text.trimmed().isEmpty()) continue;
        const double x = row.lower + InscriptionInset;
        double room = PanoramaWidth - 20 - x;
        if (std::size_t(i + 2) < LatinTable.size()) room = LatinTable[std::size_t(i + 2)].lower - 12 - x;
        QStringList lines{text};
        double height = LetterHeight, squeeze = 1.0;
        if (Needle::textWidth(text, height) > room) {
            const int mid = text.size() / 2;
            int cut = text.lastIndexOf(' ', mid);
            const int after = text.indexOf(' ', mid);
            if (cut < 0 || (after >= 0 && after - mid < mid - cut)) cut = after;
            lines = cut > 0 ? QStringList{text.left(cut), text.mid(cut + 1)} : QStringList{text};
            height = 8.5;
            double widest = 0;
            for (const QString &l : lines) widest = std::max(widest, Needle::textWidth(l, height));
            if (widest > room) squeeze = room / widest;
        }
        const double w = room + 20;
        pieces.push_back({x - 10, x + w, seedOf(4242, std::uint64_t(i)), [=](Needle &n) {
                              QPainter &p = n.painter();
                              const double top = lines.size() == 1 ? InscriptionTop : InscriptionTop - 3;
                              for (int l = 0; l < lines.size(); ++l) {
                                  p.save();
                                  p.translate(x, top + l * (height + 3.5));
                                  p.scale(squeeze, 1.0);
                                  n.text(lines[l], QPointF(0, 0), height, WoadDark, lines.size() == 1 ? 1.9 : 1.6);
                                  p.restore();
                              }
                          }});
    }
    return render(pieces, PanoramaWidth, PanoramaHeight, scale, std::max(threads, 1));
}

} // namespace tavrel::art
