#include "panorama.h"

#include "core/captiontables.h"
#include "embroider.h"
#include "bestiary.h"
#include "figure.h"
#include "motifs.h"

#include <QHash>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>
#include <algorithm>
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
constexpr double InscriptionInset = 14;
constexpr double SceneTop = 60;          // nothing of a scene above this line   // from the start of its Latin row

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
        {"riderh hound rider", "rider rider hound tree"},
        {"ruin monk< fallen monk monk<", "tree woman< fallen monk<"},
        {"hall table lord< worker<", ""},
        {"rider worker< worker< boat", "", 0.6, 1.0},
        {"tree gallop<", ""},
        {"throne kneel< lord< soldier< tree", ""},
        {"kingp worker< worker< lord< tree", ""},
        {"tree worker tree worker< tree worker tree", ""},
        {"shipw worker< worker shipw", ""},
        {"worker shipr", "", 0.78, 1.0},
        {"porter soldier", ""},
        {"porter cart worker tree", ""},
        {"bishopp monk shipe", "", 0.3, 1.0},
        {"soldier horse shiph shipc", "", 0.3, 1.0},
        {"shipl ship", "", 0.0, 1.0},
        {"ships", "", 0.0, 1.0, true},
        {"shipb horse soldier", "", 0.0, 0.55},
        {"rider sheep< cow< pig<", ""},
        {"house fire cook< bearer bearer< fire cook< lord< tree", ""},
        {"table bishopp< lord<", ""},
        {"throne lord<", ""},
        {"worker< tower worker", ""},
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
        {"archer soldier duel fallen archer soldier< jarl<", "soldier<"},
        {"strike banner", ""},
        {"soldier soldier charge charge", ""},
        {"soldier archer siege soldier soldier tree", "charge soldier"},
        {"charge charge riderk keys< fort tree soldier< woman<", ""},
        {"hall soldier bell cross tree", ""},
        {"kingp woman< worker< woman< child<", ""},
        {"kingp cross jarl< lord<", ""},
        {"shipx ship ship", "", 0.0, 1.0},
        {"ship town woman< worker<", "", 0.0, 0.32},
        {"cross monk bell", ""},
        {"bellchurch kingp< bishop< monk< woman< tree",
         "monk< woman< child< bearer< tree lord< woman< house cow< sheep< bearer< tree woman< monk< cross< church tree hound bearer< cart tree"},
    }};
    return s;
}

double itemWidth(const QString &name) {
    static const QHash<QString, double> w = {
        {"throne", 110}, {"kneel", 64}, {"fallen", 80}, {"rider", 110}, {"riderh", 110}, {"riderk", 110}, {"riderkp", 110},
        {"riderb", 110}, {"charge", 130}, {"gallop", 120}, {"horse", 100}, {"horsefall", 110}, {"hound", 56},
        {"sheep", 46}, {"cow", 66}, {"pig", 44}, {"ship", 240}, {"shipl", 240}, {"shipc", 240}, {"ships", 240},
        {"shiph", 240}, {"shipx", 240}, {"shipe", 240}, {"shipb", 220}, {"shipw", 220}, {"shipr", 330}, {"boat", 140}, {"keys", 70}, {"duel", 150}, {"strike", 230},
        {"hall", 160}, {"church", 120}, {"ruin", 120}, {"bellchurch", 124}, {"castle", 150}, {"siege", 190}, {"fort", 190}, {"tower", 130},
        {"house", 90}, {"burn", 90}, {"town", 240}, {"tree", 120}, {"table", 200}, {"cart", 190},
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

const QColor Dyes[7] = {Madder, WoadLight, Green, Weld, MadderLight, Buff, WoadDark};
const QColor Hose[5] = {GreenDark, WoadDark, Madder, Buff, Green};
const QColor Hair[4] = {Brown, Weld, Buff, MadderLight};

QColor pick(Rng &r, const QColor *from, int count, const QColor &avoid = QColor()) {
    for (;;) {
        const QColor c = from[r.below(count)];
        if (c != avoid) return c;
    }
}

// A figure of one kind of person, dressed and sized by the seed's draw.
Figure person(Who who, Rng &r, const Pose &pose) {
    Figure fig;
    fig.pose = pose;
    fig.tunic = pick(r, Dyes, 6);
    fig.hose = pick(r, Hose, 5, fig.tunic);
    fig.hair = pick(r, Hair, 4);
    fig.size = r.range(1.3, 1.46);
    // Every man his own build: slight or heavy, short or long in the leg, some
    // faces half turned, beards and moustaches, borders on some tunics.
    fig.stout = r.range(0.84, 1.3);
    fig.tall = r.range(0.92, 1.08);
    fig.threeQuarter = r.below(4) == 0;
    fig.moustache = r.below(3) == 0;
    if (r.below(2)) fig.trim = pick(r, Dyes, 7, fig.tunic);
    fig.beard = r.below(3) == 0;
    fig.cloakColour = pick(r, Dyes, 7, fig.tunic);
    fig.heldAngle = r.range(168, 178);
    switch (who) {
    case Who::King:
        fig.hat = Headwear::Crown;
        fig.cloak = true;
        fig.cloakColour = Madder;
        fig.tunic = WoadLight;
        fig.beard = true;
        fig.held = Held::Sword;
        fig.heldAngle = 160;
        fig.size = 1.4;
        break;
    case Who::Lord: fig.cloak = r.below(2) == 0; break;
    case Who::Soldier:
        fig.dress = Dress::Mail;
        fig.tunic = r.below(2) ? Buff : WoadLight;
        fig.hose = WoadDark;
        fig.hat = Headwear::Helmet;
        fig.held = Held::Spear;
        fig.shield = true;
        fig.shieldColour = pick(r, Dyes, 5, fig.tunic);
        break;
    case Who::Jarl:
        fig.dress = Dress::Mail;
        fig.tunic = Madder;
        fig.hat = Headwear::Helmet;
        fig.held = Held::Axe;
        fig.beard = true;
        fig.shield = true;
        fig.shieldColour = WoadDark;
        break;
    case Who::Archer:
        fig.hat = r.below(2) ? Headwear::Hood : Headwear::Hair;
        fig.held = Held::Bow;
        fig.heldAngle = 90;
        fig.size *= 0.94;
        break;
    case Who::Bishop:
        fig.dress = Dress::Gown;
        fig.tunic = Green;
        fig.hat = Headwear::Mitre;
        fig.held = Held::Crozier;
        fig.cloak = true;
        fig.cloakColour = Weld;
        break;
    case Who::Monk:
        fig.dress = Dress::Habit;
        fig.tunic = r.below(2) ? GreenDark : Brown;
        fig.hat = Headwear::Tonsure;
        break;
    case Who::Woman:
        fig.dress = Dress::Gown;
        fig.hat = Headwear::Veil;
        fig.beard = fig.moustache = false;
        fig.stout = r.range(0.84, 1.1);
        fig.size *= 0.95;
        break;
    case Who::Child:
        fig.size = r.range(0.78, 0.9);
        fig.beard = fig.moustache = false;
        fig.stout = r.range(0.8, 1.0);
        break;
    case Who::Worker:
    case Who::Cook:
        fig.hat = r.below(3) == 0 ? Headwear::Hood : Headwear::Hair;
        fig.size *= 0.97;
        break;
    }
    return fig;
}

// Draws one motif in the stretch [left, left + width); `back` motifs stand a
// little further off, behind their neighbours.
void drawItem(Needle &n, const Item &it, double left, double width, int k, bool storm, int depth) {
    const QString &m = it.name;
    Rng &r = n.rng();
    const double cx = left + width / 2;
    const int f = it.f;
    const double g = Ground - 8 * depth;
    const double far = depth > 1 ? 0.86 : depth > 0 ? 0.94 : 1.0;
    const double ph = r.unit();
    auto human = [&](Who who, const Pose &pose) {
        Figure fig = person(who, r, pose);
        fig.size *= far;
        return fig;
    };
    auto stand = [&](Who who, const Pose &pose) { drawFigure(n, cx, g, f, human(who, pose)); };
    auto horseOf = [&](Gait gait) {
        Horse h;
        h.coat = pick(r, Dyes, 6);
        h.farLegs = pick(r, Dyes, 6, h.coat);
        h.cloth = pick(r, Dyes, 6, h.coat);
        h.gait = gait;
        h.phase = ph;
        h.size = r.range(1.08, 1.18) * far;
        return h;
    };
    auto shipAt = [&](double w, ShipKind kind, bool lantern = false) {
        w *= far;
        const double x = f > 0 ? left + (width - w) / 2 : left + (width + w) / 2;
        ship(n, x, g, f, w, kind, storm, lantern);
    };
    if (m == "throne") {
        enthroned(n, cx, Ground, f, Who::King);
    } else if (m == "king" || m == "kingp") {
        stand(Who::King, m == "kingp" ? pointPose(ph) : standPose(ph));
    } else if (m == "lord" || m == "lordp") {
        stand(Who::Lord, m == "lordp" ? pointPose(ph) : (r.below(2) ? walkPose(ph) : standPose(ph)));
    } else if (m == "soldier" || m == "soldierp") {
        Figure fig = human(Who::Soldier, m == "soldierp" ? pointPose(ph) : (r.below(3) ? walkPose(ph) : fightPose(ph)));
        if (m == "soldierp") fig.held = Held::None;
        else if (fig.pose.shF > 110) {
            fig.held = r.below(2) ? Held::Sword : Held::Axe;
            fig.heldAngle = 150;
        }
        drawFigure(n, cx, g, f, fig);
    } else if (m == "archer") {
        stand(Who::Archer, shootPose(ph));
    } else if (m == "bishop" || m == "bishopp") {
        stand(Who::Bishop, m == "bishopp" ? pointPose(ph) : standPose(ph));
    } else if (m == "monk") {
        stand(Who::Monk, r.below(2) ? walkPose(ph * 0.5) : pointPose(ph));
    } else if (m == "woman") {
        stand(Who::Woman, r.below(2) ? walkPose(ph * 0.4) : pointPose(ph));
    } else if (m == "child") {
        stand(Who::Child, walkPose(ph));
    } else if (m == "worker" || m == "cook" || m == "bearer") {
        // At work they chop, carry or walk; bearers (on the way to the abbey)
        // carry their gifts or walk.
        const int job = m == "bearer" ? 1 + r.below(2) : r.below(3);
        Figure fig = human(Who::Worker, job == 0 ? chopPose(ph) : job == 1 ? carryPose(ph) : walkPose(ph));
        fig.held = job == 0 ? (r.below(2) ? Held::Axe : Held::Adze) : job == 1 ? Held::Bundle : Held::None;
        fig.heldAngle = job == 0 ? 140 : 170;
        if (m == "cook") {
            fig.held = Held::Spit;
            fig.heldAngle = 96;
            fig.pose = thrustPose(ph);
        }
        drawFigure(n, cx, g, f, fig);
    } else if (m == "duel") {
        // Two fighters meet: a spearman of the king thrusts over his shield at an
        // islander who brings his axe down on it.
        Figure a = human(Who::Soldier, thrustPose(ph));
        a.held = Held::Sword;
        a.heldAngle = 104;
        a.pose.shF = 84;
        a.pose.elF = 14;
        Figure b = human(Who::Jarl, fightPose(1 - ph));
        b.tunic = pick(r, Dyes, 6, a.tunic);
        b.shieldColour = pick(r, Dyes, 6, a.shieldColour);
        b.beard = r.below(2) == 0;
        drawFigure(n, cx + f * 30, g, -f, b);
        drawFigure(n, cx - f * 30, g, f, a);
    } else if (m == "strike") {
        // A knight rides down on the Jarl, whose lance takes him in the chest; the
        // Jarl topples back, his axe falling from his hand.
        Figure jarl = human(Who::Jarl, fallPose(ph));
        jarl.held = Held::None;
        jarl.shield = false;
        drawFigure(n, cx + f * 48, g, -f, jarl);
        n.stem(QPolygonF({QPointF(cx + f * 76, g - 4), QPointF(cx + f * 92, g - 28)}), Brown, 2.0, 5);
        n.fill([&] {
            QPainterPath head;
            const QPointF e(cx + f * 92, g - 28);
            head.addPolygon(QPolygonF({e, e + QPointF(f * 9, -2), e + QPointF(f * 8, 9), e + QPointF(f * 1, 4)}));
            head.closeSubpath();
            return head;
        }(), WoadDark, 0, Brown, 4);
        Horse h = horseOf(Gait::Gallop);
        Figure rider = person(Who::Soldier, r, ridePose(ph));
        rider.cloak = false;
        rider.held = Held::Spear;
        rider.pose.shF = 80;
        rider.heldAngle = 96;
        drawHorse(n, cx - f * 56, g, f, h, &rider);
    } else if (m == "keys") {
        // The defenders' leader holds out the keys of the stronghold on his lance.
        Figure fig = human(Who::Jarl, thrustPose(ph));
        fig.held = Held::Keys;
        fig.heldAngle = 118;
        fig.pose.shF = 100;
        fig.pose.elF = 20;
        fig.shield = false;
        fig.tunic = Buff;
        fig.hat = Headwear::Hair;
        drawFigure(n, cx, g, f, fig);
    } else if (m == "jarl") {
        stand(Who::Jarl, fightPose(ph));
    } else if (m == "kneel") {
        stand(Who::Lord, kneelPose(ph));
    } else if (m == "fallen") {
        Figure fig = human(r.below(2) ? Who::Soldier : Who::Jarl, deadPose(ph));
        fig.held = Held::None;
        fig.shield = false;
        drawFigure(n, cx, g, f, fig);
        // His spear and shield where they fell.
        n.stem(QPolygonF({QPointF(cx + f * 30, g - 2), QPointF(cx + f * 62, g - 12)}), Brown, 1.7, 6);
        QPainterPath sh;
        sh.addEllipse(QPointF(cx - f * 40, g - 8), 10, 7);
        n.fill(sh, fig.shieldColour, 0, Brown, 5);
    } else if (m == "rider" || m == "riderh" || m == "riderk" || m == "riderkp" || m == "riderb" || m == "charge" || m == "gallop") {
        const bool charge = m == "charge", gallop = m == "gallop" || charge || m == "riderb";
        Horse h = horseOf(gallop ? Gait::Gallop : (r.below(2) ? Gait::Walk : Gait::Trot));
        const Who who = m.startsWith("riderk") ? Who::King : m == "riderb" ? Who::Bishop : (m == "gallop" || m == "riderh") ? Who::Lord : Who::Soldier;
        Figure rider = person(who, r, ridePose(ph));
        rider.cloak = false;
        if (who == Who::Bishop) {
            rider.held = Held::Club;
            rider.heldAngle = 150;
            rider.pose.shF = 126;
            rider.pose.elF = 40;
        } else if (m == "riderh") {
            // Berin rides with his hawk on his raised fist.
            rider.held = Held::Hawk;
            rider.pose.shF = 40;
            rider.pose.elF = 110;
            rider.cloak = true;
        } else if (m == "riderkp") {
            rider.pose.shF = 110;
            rider.held = Held::None;
        } else if (who == Who::Soldier) {
            rider.held = Held::Spear;
            rider.heldAngle = charge ? r.range(92, 104) : r.range(160, 172);
            if (charge) rider.pose.shF = r.below(2) ? 80 : 128;
            if (charge && rider.pose.shF > 120) rider.pose.elF = 40;
            if (charge && rider.pose.shF > 120) rider.heldAngle = r.range(100, 108);   // overarm, to throw
        } else {
            rider.held = Held::None;
            rider.pose.shF = 60;
        }
        drawHorse(n, cx - f * 6, g, f, h, &rider);
    } else if (m == "horse") {
        Horse h = horseOf(Gait::Walk);
        drawHorse(n, cx, g, f, h);
    } else if (m == "horsefall") {
        Horse h = horseOf(Gait::Fall);
        h.tilt = 34;
        drawHorse(n, cx, g - 10, f, h);
        Figure fig = human(Who::Soldier, fallPose(ph));
        fig.held = Held::None;
        drawFigure(n, cx + f * 40, g, f, fig);
    } else if (m == "hound") beast(n, cx, g, f, Beast::Hound, r.below(2) ? Buff : Weld);
    else if (m == "sheep") beast(n, cx, g, f, Beast::Sheep, Buff);
    else if (m == "cow") beast(n, cx, g, f, Beast::Cow, Madder);
    else if (m == "pig") beast(n, cx, g, f, Beast::Pig, MadderLight);
    else if (m == "ship") shipAt(220, ShipKind::Crew);
    else if (m == "shipl") shipAt(220, ShipKind::Crew, true);
    else if (m == "shipc") shipAt(220, ShipKind::Crew);
    else if (m == "ships") shipAt(220, ShipKind::Crew);
    else if (m == "shiph") shipAt(220, ShipKind::Horses);
    else if (m == "shipx") shipAt(220, ShipKind::Cross, true);
    else if (m == "shipe") shipAt(210, ShipKind::Empty);
    else if (m == "shipb") shipAt(200, ShipKind::Beached);
    else if (m == "shipw") shipAt(200, ShipKind::Building);
    else if (m == "shipr") {
        const double x = f > 0 ? left : left + width;
        ship(n, x, Ground, f, 220, ShipKind::Launch, storm, false);
    }
    else if (m == "boat") shipAt(120, ShipKind::Empty);
    else if (m == "hall") hall(n, left + 5, Ground, width - 10);
    else if (m == "church" || m == "bellchurch") church(n, left + 8, Ground, false, m == "bellchurch");
    else if (m == "ruin") church(n, left + 8, Ground, true, false);
    else if (m == "castle") castle(n, left + 5, Ground, false);
    else if (m == "siege" || m == "fort") palisade(n, left + 5, Ground, width - 10, m == "siege");
    else if (m == "tower") tower(n, left + 5, Ground, width - 10);
    else if (m == "house" || m == "burn") house(n, left + 10, Ground, m == "burn");
    else if (m == "town") townWall(n, left + 5, Ground, width - 10);
    else if (m == "tree") tree(n, cx, g, k, r.range(150, 180) * far);
    else if (m == "table") feastTable(n, left + 5, Ground, width - 10);
    else if (m == "cart") cart(n, f > 0 ? left : left + width, Ground, f);
    else if (m == "fire") cookFire(n, left + 12, Ground);
    else if (m == "porter") porters(n, cx, Ground, f, false);
    else if (m == "bell") porters(n, cx, Ground, f, true);
    else if (m == "cross") {
        Figure fig = human(Who::Monk, walkPose(ph));
        fig.held = Held::Cross;
        fig.pose.shF = 60;
        drawFigure(n, cx, g, f, fig);
    } else if (m == "banner") banner(n, cx, Ground);
}

// Whether a motif is a person or a beast that may stand behind its neighbours.
bool movable(const QString &m) {
    static const QStringList fixed = {"throne", "hall", "church", "bellchurch", "ruin", "castle", "siege", "fort", "tower", "house",
                                      "burn", "town", "tree", "table", "cart", "fire", "porter", "bell", "ship",
                                      "shipl", "shipc", "ships", "shiph", "shipx", "shipe", "shipb", "shipw", "shipr", "boat",
                                      "banner", "fallen", "horsefall", "duel", "strike"};
    return !fixed.contains(m);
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
        if (used + itemWidth(next.name) > avail * 1.1) break;
        items << next;
        used += itemWidth(next.name);
    }
    // A sparse stretch gathers more of the same people: companions of the ones
    // the episode names (never a second king, bishop or jarl), inserted beside
    // them, until the stretch is full.
    {
        static const QStringList company = {"lord", "soldier", "archer", "monk", "woman", "worker", "bearer", "rider",
                                            "charge", "hound", "sheep", "cow", "pig", "child"};
        QList<int> who;
        for (int i = 0; i < items.size(); ++i)
            if (company.contains(items[i].name)) who << i;
        for (int r = 0; !who.isEmpty() && used < avail * 0.85 && r < 160; ++r) {
            const int at = who[r % who.size()] + 1;
            const Item extra = items[at - 1];
            if (used + itemWidth(extra.name) > avail * 0.95) break;
            items.insert(std::min(int(items.size()), at), extra);
            used += itemWidth(extra.name);
            for (int &w : who)
                if (w >= at) ++w;
        }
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
    // The motifs stand in groups that overlap a little, as people crowd
    // together; the groups are spread over the stretch. Every third person
    // stands a step behind the others and is drawn first.
    const double close = 0.8;
    double packed = 0;
    for (const Item &it : items) packed += itemWidth(it.name) * close;
    const double squeeze = packed > avail ? avail / packed : 1.0;
    const int groups = std::max(1, std::min(int(items.size()), int((avail - packed) / 160) + 1));
    const double groupGap = std::max(0.0, (avail - packed * squeeze) / groups);
    struct Placed {
        Item it;
        double x, w;
        int depth;
        int k;
    };
    std::vector<Placed> placed;
    double x = lo + 8 + groupGap / 2;
    int kk = episode * 3;
    for (int i = 0; i < items.size(); ++i) {
        const Item &it = items[i];
        const double w = itemWidth(it.name) * squeeze;
        const bool back = movable(it.name) && i % 3 == 1 && items.size() > 2;
        placed.push_back({it, x, w, back ? 1 : 0, kk++});
        // People and beasts crowd together; buildings, trees and ships keep their room.
        const bool crowd = i + 1 < items.size() && movable(it.name) && movable(items[i + 1].name);
        x += w * (crowd ? close : 1.0);
        if ((i + 1) * groups / int(items.size()) != i * groups / int(items.size())) x += groupGap;
    }
    // Behind the crowd a further row of the same people, a step up the slope
    // and smaller, over the land of the stretch: the story runs on without gaps.
    {
        // On the sea the ships sail on behind one another.
        QList<Item> crowd, fleet;
        for (const Item &it : items) {
            if (movable(it.name) && it.name != "keys" && it.name != "kneel") crowd << it;
            if (it.name == "ship" || it.name == "shipl" || it.name == "shipc" || it.name == "ships") fleet << it;
        }
        const double seaA = s.seaFrom >= 0 ? lo + span * s.seaFrom : hi, seaB = s.seaFrom >= 0 ? lo + span * s.seaTo : hi;
        Rng gaps(seedOf(8000, std::uint64_t(episode)));
        double fx = lo + 20;
        for (int i = 0; fx < hi - 40; ++i) {
            const bool sea = fx + 60 > seaA && fx < seaB;
            const QList<Item> &from = sea ? fleet : crowd;
            if (from.isEmpty()) {
                fx = sea ? seaB + 10 : fx + 60;
                continue;
            }
            const Item &it = from[(i * 7 + episode) % from.size()];
            const double w = itemWidth(it.name) * 0.8;
            placed.push_back({it, fx, w, 2, kk++});
            fx += w * gaps.range(1.1, 1.9);
        }
    }
    // The far row first; within a row, people and beasts that face right are
    // drawn from the right, so that each head comes over the back of the one
    // in front of it.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
        if (a.depth != b.depth) return a.depth > b.depth;
        return -a.it.f * a.x < -b.it.f * b.x;
    });
    {
        for (const Placed &pl : placed) {
            add(pl.x - 140, pl.x + pl.w + 140, [=](Needle &n) {
                // The scene keeps below the inscriptions and above the lower border.
                n.painter().setClipRect(QRectF(pl.x - 200, SceneTop, pl.w + 400, BandBottom - SceneTop));
                drawItem(n, pl.it, pl.x, pl.w, pl.k, storm, pl.depth);
                n.painter().setClipping(false);
            });
        }
    }
}

// The borders: edge lines, slanted bars between creatures, the creatures chosen,
// turned and coloured by the seed so that no short sequence repeats. Along the
// battle the lower border carries the fallen and the spoils instead.
void addBorders(std::vector<Piece> &pieces, int width, double battleFrom, double battleTo) {
    // The four edge lines, in lengths that the stripes cut where they fall.
    for (int x = 0; x < width; x += 400) {
        const double a = x, b = std::min(width, x + 400);
        pieces.push_back({a - 10, b + 10, seedOf(9000, std::uint64_t(x)), [=](Needle &n) {
                              for (double y : {3.0, BandTop - 1, BandBottom, 293.0})
                                  n.stem(QPolygonF({QPointF(a, y), QPointF(b, y)}), Brown, 2.2, 6);
                          }});
    }
    const QColor animals[7] = {Madder, WoadLight, Green, Weld, MadderLight, WoadDark, Buff};
    const QColor bars[4] = {WoadDark, Madder, Green, Weld};
    for (int edge = 0; edge < 2; ++edge) {
        Rng r(seedOf(9100, std::uint64_t(edge)));
        const bool lower = edge == 1;
        const double yFoot = lower ? 289 : BandTop - 4;
        const double barTop = lower ? BandBottom + 5 : 7, barBottom = lower ? 289 : BandTop - 5;
        // The kinds are dealt from a shuffled deck, so every kind comes round
        // in each stretch and never in the same order twice.
        std::vector<int> deck;
        auto deal = [&] {
            if (deck.empty()) {
                for (int i = 0; i < CreatureKinds; ++i) deck.push_back(i);
                for (std::size_t i = deck.size() - 1; i > 0; --i) std::swap(deck[i], deck[std::size_t(r.below(int(i) + 1))]);
            }
            const int kind = deck.back();
            deck.pop_back();
            return Creature(kind);
        };
        int k = 0;
        QColor lastColour;
        for (double x = 4 + edge * 30; x < width; ++k) {
            double unit = r.range(78, 96);
            const bool war = lower && x > battleFrom && x < battleTo;
            // Now and then a small scene in place of the pair: a ploughman, a
            // sower, beasts out of the fables, a hunt.
            const int tale = !war && r.below(7) == 0 ? r.below(5) : -1;
            if (tale >= 0) unit = r.range(96, 110);
            const QColor bar = bars[r.below(4)];
            const Creature kind = deal();
            const QColor c = pick(r, animals, 7, lastColour);
            const QColor c2 = r.below(3) ? shade(c, 0.9) : pick(r, animals, 7, c);
            lastColour = c;
            // Most pairs face each other; some stand back to back and look round.
            const int facing = r.below(6);
            const bool backToBack = facing == 0, sameWay = facing == 1;
            const int f = r.below(2) ? 1 : -1;
            const int scene = r.below(5);
            const double ph = r.unit();
            pieces.push_back({x - 40, x + unit + 40, seedOf(9200 + std::uint64_t(edge), std::uint64_t(k)), [=](Needle &n) {
                                  if (war) {
                                      // The dead lie in the border with their shields and weapons; a
                                      // looter strips the mail from one of them.
                                      Rng &rr = n.rng();
                                      Figure dead = person(rr.below(2) ? Who::Soldier : Who::Jarl, rr, deadPose(ph));
                                      dead.size = 0.42;
                                      dead.shield = false;
                                      dead.held = Held::None;
                                      if (scene != 4) drawFigure(n, x + unit * 0.45, yFoot, f, dead);
                                      if (scene == 1 || scene == 4) {
                                          QPainterPath sh;
                                          sh.addEllipse(QPointF(x + unit * (scene == 4 ? 0.4 : 0.85), yFoot - 5), 6, 4.5);
                                          n.fill(sh, dead.shieldColour, 0, Brown, 4);
                                      }
                                      if (scene == 2 || scene == 4)
                                          n.stem(QPolygonF({QPointF(x + unit * 0.1, yFoot - 3), QPointF(x + unit * 0.35, yFoot - 12)}),
                                                 WoadLight, 1.6, 4);
                                      if (scene == 3 || scene == 4) {
                                          Figure looter = person(Who::Worker, rr, haulPose(ph));
                                          looter.size = 0.24;
                                          looter.pose.lean = 40;
                                          looter.pose.shF = 20;
                                          looter.pose.shB = 30;
                                          looter.held = Held::None;
                                          drawFigure(n, x + unit * (scene == 4 ? 0.7 : 0.05), yFoot, f, looter);
                                          if (scene == 4) {
                                              // The stripped mail in a heap.
                                              QPainterPath heap;
                                              heap.addEllipse(QPointF(x + unit * 0.85, yFoot - 4), 7, 4);
                                              n.fill(heap, WoadLight, 0, Brown, 2.5);
                                          }
                                      }
                                      return;
                                  }
                                  borderBar(n, x, barTop, barBottom, bar);
                                  if (tale == 4) {
                                      // The hunt: a hound at full stretch after a hare or a stag.
                                      creature(n, x + unit * 0.72, yFoot, f, scene % 2 ? Creature::Hare : Creature::Stag, Buff, true);
                                      creature(n, x + unit * 0.34, yFoot, f, Creature::Hound, c, true);
                                  } else if (tale >= 0) {
                                      borderScene(n, x + unit * 0.56, yFoot, f, tale);
                                  } else if (sameWay) {
                                      creature(n, x + unit * (f > 0 ? 0.3 : 0.74), yFoot, f, kind, c);
                                      creature(n, x + unit * (f > 0 ? 0.74 : 0.3), yFoot, f, kind, c2, false, true);
                                  } else {
                                      creature(n, x + unit * 0.32, yFoot, backToBack ? -1 : 1, kind, c, false, backToBack);
                                      creature(n, x + unit * 0.76, yFoot, backToBack ? 1 : -1, kind, c2, false, backToBack);
                                  }
                              }});
            x += unit;
        }
    }
}

// Draws `pieces` over linen, `scale` pixels per unit, in stripes on as many
// threads as the machine has: a stripe draws every piece that reaches into it,
// so the result does not depend on the number of threads.
QImage render(const std::vector<Piece> &pieces, int width, int height, int scale, int threads) {
    QImage img(width * scale, height * scale, QImage::Format_RGB32);
    uchar *bits = img.bits();
    const qsizetype stride = img.bytesPerLine();
    constexpr int Stripe = 2048;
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
    addBorders(pieces, PanoramaWidth, CommentaryTable[33].lower, CommentaryTable[43].upper);
    // Trees between the episodes on land, each its own.
    for (int e = 2; e <= 52; ++e) {
        const Script &before = scripts()[std::size_t(e - 1)], &after = scripts()[std::size_t(e)];
        if ((before.seaFrom >= 0 && before.seaTo >= 1.0) || (after.seaFrom == 0.0)) continue;
        const double x = CommentaryTable[std::size_t(e)].lower;
        pieces.push_back({x - 90, x + 90, seedOf(7000, std::uint64_t(e)), [=](Needle &n) {
                              n.painter().setClipRect(QRectF(x - 100, SceneTop, 200, BandBottom - SceneTop));
                              dividerTree(n, x, Ground, e, n.rng().range(170, 200));
                              n.painter().setClipping(false);
                          }});
    }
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
