// Writes the alignment benchmark's pairs: from real photographs, a base picture
// and a moving picture whose placement on the base is known exactly, and a
// table of them (pairs.tsv) with the true map from moving to base pixels.
//
//   make_align_pairs PHOTO_FOLDER OUTPUT_FOLDER
//
// The photograph is the world. The base is a part of it reduced by half (each
// base pixel the mean of 2 × 2 world pixels); the moving picture samples the
// world, smoothed against aliasing, through a known turn, scale, mirror and
// offset, and may then be spoiled (JPEG, brightness and contrast, noise).
// Pixel centres are at whole coordinates throughout.
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

struct Case {
    std::string name;
    std::string photo;
    cv::Size base;         // base picture size; it covers twice that in the world
    cv::Point2d baseAt;    // the base's top-left world pixel
    cv::Size moving;       // moving picture size
    double degrees = 0;    // clockwise on screen
    double scale = 1;      // base pixels per moving pixel
    bool mirror = false;   // the moving picture is mirrored left to right
    double overlap = 1;    // share of the moving picture on the base
    cv::Point2d direction; // where the moving picture goes off the base
    int jpegQuality = 0;   // 0: PNG
    double gain = 1, bias = 0, noise = 0;
    double upscaleWorld = 1; // for the large pair: the photo enlarged first
    bool photos = false;     // both written as JPEG photos of quality 95
};

// Moving pixel to world: centre + R · diag(±k, k) · (u - picture centre).
struct Placement {
    cv::Point2d centre;
    double k;
    double cosine, sine;
    double mirror;
    cv::Size size;
    cv::Point2d Map(cv::Point2d u) const {
        const double dx = mirror * k * (u.x - (size.width - 1) / 2.0);
        const double dy = k * (u.y - (size.height - 1) / 2.0);
        return {centre.x + cosine * dx - sine * dy, centre.y + sine * dx + cosine * dy};
    }
};

cv::Point2d WorldToBase(const Case& c, cv::Point2d w) {
    return {(w.x - c.baseAt.x - 0.5) / 2, (w.y - c.baseAt.y - 0.5) / 2};
}

double OverlapOf(const Case& c, const Placement& p) {
    int inside = 0, total = 0;
    for (int j = 0; j < 40; ++j) {
        for (int i = 0; i < 40; ++i) {
            const cv::Point2d u((i + 0.5) * p.size.width / 40.0, (j + 0.5) * p.size.height / 40.0);
            const cv::Point2d b = WorldToBase(c, p.Map(u));
            inside +=
                b.x >= -0.5 && b.y >= -0.5 && b.x < c.base.width - 0.5 && b.y < c.base.height - 0.5;
            ++total;
        }
    }
    return double(inside) / total;
}

// The moving picture's centre: on the base's centre, then pushed along the
// case's direction until the overlap is as asked.
Placement Place(const Case& c) {
    const double r = c.degrees * std::numbers::pi / 180;
    Placement p{{c.baseAt.x + c.base.width - 0.5, c.baseAt.y + c.base.height - 0.5},
                2 * c.scale,
                std::cos(r),
                std::sin(r),
                c.mirror ? -1.0 : 1.0,
                c.moving};
    if (c.overlap >= 1)
        return p;
    const cv::Point2d start = p.centre;
    double lo = 0, hi = 4 * (c.base.width + c.base.height);
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        p.centre = start + mid * c.direction;
        (OverlapOf(c, p) > c.overlap ? lo : hi) = mid;
    }
    p.centre = start + lo * c.direction;
    return p;
}

bool InsideWorld(const Placement& p, cv::Size world) {
    for (const cv::Point2d u : {cv::Point2d(-0.5, -0.5), cv::Point2d(p.size.width - 0.5, -0.5),
                                cv::Point2d(p.size.width - 0.5, p.size.height - 0.5),
                                cv::Point2d(-0.5, p.size.height - 0.5)}) {
        const cv::Point2d w = p.Map(u);
        if (w.x < 0 || w.y < 0 || w.x > world.width - 1 || w.y > world.height - 1)
            return false;
    }
    return true;
}

cv::Mat MovingPicture(const cv::Mat& world, const Placement& p) {
    cv::Mat source = world;
    if (p.k > 1) {
        const double sigma = 0.5 * std::sqrt(p.k * p.k - 1);
        cv::GaussianBlur(world, source, cv::Size(), sigma, sigma, cv::BORDER_REFLECT);
    }
    const cv::Point2d o = p.Map({0, 0});
    const cv::Point2d ex = p.Map({1, 0}) - o;
    const cv::Point2d ey = p.Map({0, 1}) - o;
    const cv::Mat toWorld = (cv::Mat_<double>(2, 3) << ex.x, ey.x, o.x, ex.y, ey.y, o.y);
    cv::Mat moving;
    cv::warpAffine(source, moving, toWorld, p.size, cv::INTER_CUBIC | cv::WARP_INVERSE_MAP,
                   cv::BORDER_REFLECT);
    return moving;
}

void Spoil(cv::Mat& picture, const Case& c, unsigned seed) {
    if (c.gain != 1 || c.bias != 0)
        picture.convertTo(picture, -1, c.gain, c.bias);
    if (c.noise > 0) {
        cv::Mat noise(picture.size(), CV_16SC3);
        cv::RNG rng(seed);
        rng.fill(noise, cv::RNG::NORMAL, 0, c.noise);
        cv::Mat wide;
        picture.convertTo(wide, CV_16SC3);
        wide += noise;
        wide.convertTo(picture, CV_8UC3);
    }
}

std::vector<Case> Cases() {
    const std::string big = "Elephants_5640x3172.jpg";
    const cv::Size b(1400, 1000);
    const cv::Point2d at(160, 586);
    const cv::Point2d right(1, 0), downRight(0.8, 0.6);
    std::vector<Case> cases = {
        {"shift", big, b, at, b, 0, 1, false, 0.8, downRight},
        {"turn 0.5", big, b, at, b, 0.5, 1, false, 0.85, right},
        {"turn 5", big, b, at, b, 5, 1, false, 0.85, right},
        {"turn 30", big, b, at, {1000, 800}, 30, 1, false, 1, right},
        {"turn -12", big, b, at, {1200, 900}, -12, 1, false, 0.9, right},
        {"scale 0.5", big, b, at, {2200, 1500}, 3, 0.5, false, 1, right},
        {"scale 2", big, b, at, {700, 500}, -2, 2, false, 0.9, right},
        {"scale 1.4 turn 12", big, b, at, {900, 640}, 12, 1.4, false, 0.9, right},
        {"turn 90", big, b, at, {900, 1200}, 90, 1, false, 1, right},
        {"turn 180", big, b, at, b, 180, 1, false, 0.9, right},
        {"mirror", big, b, at, b, 3, 1, true, 0.9, right},
        {"overlap 50", big, b, at, b, 1, 1, false, 0.5, right},
        {"overlap 40", big, b, at, b, 2, 1, false, 0.4, {0.97, 0.24}},
        {"overlap 30", big, b, at, b, 0, 1, false, 0.3, right},
        {"overlap 30 turn 8", big, b, at, {1200, 900}, 8, 1.1, false, 0.3, right},
        {"jpeg 60", big, b, at, b, 2, 0.9, false, 0.9, right, 60},
        {"brightness contrast", big, b, at, b, 1.5, 1, false, 0.9, right, 0, 0.6, 60},
        {"noise", big, b, at, b, 4, 1, false, 0.9, right, 0, 1, 0, 12},
        {"crop", big, b, at, {300, 220}, 0, 1, false, 1, right},
        {"wood turn 7 scale 1.2",
         "Wood.jpg",
         {1000, 760},
         {200, 150},
         {700, 520},
         7,
         1.2,
         false,
         0.9,
         right},
        {"storm shift",
         "Storm.jpg",
         {600, 400},
         {40, 40},
         {600, 400},
         0,
         1,
         false,
         0.6,
         {0.9, 0.3}},
        {"ladybird turn 20",
         "LadyBird.jpg",
         {1000, 700},
         {250, 100},
         {700, 500},
         -20,
         1,
         false,
         1,
         right},
        {"blinds scale 0.7",
         "Blinds.jpg",
         {800, 560},
         {80, 40},
         {900, 640},
         4,
         0.7,
         false,
         1,
         right},
    };
    // Two photographs of 6000 × 4000 pixels, from the large photo enlarged.
    Case large{"6000x4000", big, {6000, 4000}, {200, 400}, {6000, 4000}, 3, 1, false, 0.85, right};
    large.upscaleWorld = 2.8;
    large.photos = true;
    cases.push_back(large);
    return cases;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_align_pairs PHOTO_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string photos = argv[1], out = argv[2];
    std::ofstream table(out + "/pairs.tsv");
    table << "name\tbase\tmoving\toverlap\ta\tb\ttx\tc\td\tty\n";
    std::map<std::string, cv::Mat> worlds;
    unsigned seed = 1;
    for (const Case& c : Cases()) {
        const std::string key = c.photo + std::to_string(c.upscaleWorld);
        if (!worlds.count(key)) {
            cv::Mat world = cv::imread(photos + "/" + c.photo, cv::IMREAD_COLOR);
            if (world.empty()) {
                std::fprintf(stderr, "cannot read %s\n", c.photo.c_str());
                return 1;
            }
            if (c.upscaleWorld != 1)
                cv::resize(world, world, cv::Size(), c.upscaleWorld, c.upscaleWorld,
                           cv::INTER_CUBIC);
            worlds[key] = world;
        }
        const cv::Mat& world = worlds[key];
        Case base = c;
        const cv::Rect area(int(c.baseAt.x), int(c.baseAt.y), 2 * c.base.width, 2 * c.base.height);
        if ((area & cv::Rect(0, 0, world.cols, world.rows)) != area) {
            std::fprintf(stderr, "%s: the base leaves the photo\n", c.name.c_str());
            return 1;
        }
        cv::Mat basePicture;
        cv::resize(world(area), basePicture, c.base, 0, 0, cv::INTER_AREA);
        const Placement p = Place(c);
        if (!InsideWorld(p, world.size())) {
            std::fprintf(stderr, "%s: the moving picture leaves the photo\n", c.name.c_str());
            return 1;
        }
        cv::Mat moving = MovingPicture(world, p);
        Spoil(moving, c, seed++);

        std::string file;
        for (const char ch : c.name)
            file += ch == ' ' ? '-' : ch;
        const std::string baseFile = file + (c.photos ? "-base.jpg" : "-base.png");
        const std::string movingFile =
            file + "-moving" + (c.jpegQuality || c.photos ? ".jpg" : ".png");
        cv::imwrite(out + "/" + baseFile, basePicture, {cv::IMWRITE_JPEG_QUALITY, 95});
        if (c.photos)
            cv::imwrite(out + "/" + movingFile, moving, {cv::IMWRITE_JPEG_QUALITY, 95});
        else if (c.jpegQuality)
            cv::imwrite(out + "/" + movingFile, moving, {cv::IMWRITE_JPEG_QUALITY, c.jpegQuality});
        else
            cv::imwrite(out + "/" + movingFile, moving);

        // The true map, moving pixels to base pixels.
        const cv::Point2d o = WorldToBase(c, p.Map({0, 0}));
        const cv::Point2d ex = WorldToBase(c, p.Map({1, 0})) - o;
        const cv::Point2d ey = WorldToBase(c, p.Map({0, 1})) - o;
        char line[512];
        std::snprintf(line, sizeof line,
                      "%s\t%s\t%s\t%.3f\t%.12g\t%.12g\t%.12g\t%.12g\t%.12g\t%.12g\n",
                      c.name.c_str(), baseFile.c_str(), movingFile.c_str(), OverlapOf(c, p), ex.x,
                      ey.x, o.x, ex.y, ey.y, o.y);
        table << line;
        std::printf("%s", line);
    }
    return 0;
}
