#include "imaging/JpegBlockMeans.h"

#include "imaging/ImageCodec.h"
#include "imaging/LargeImage.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <future>
#include <latch>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

namespace {

// ---- The header ----

// A canonical Huffman code as a JPEG defines it: codes of up to lookBits
// bits are found with one look into fast. For the frequencies, whose values
// the means do not need, one look into steps tells how far a window's
// whole codes and value bits reach, up to several of them at once.
struct HuffmanCode {
    static constexpr int lookBits = 10;
    static constexpr int stepBits = 13;
    // What whole codes with their value bits at the start of a window step
    // over: bits, the coefficients they cover, whether the last ends the
    // block. No bits where the first code and its value are longer.
    struct Step {
        uint8_t bits = 0;
        uint8_t coefficients = 0;
        bool end = false;
    };
    std::array<uint16_t, 1 << lookBits> fast{}; // length << 8 | symbol; 0: longer
    std::vector<Step> steps;                    // see MakeSteps
    std::array<int32_t, 17> largest{};          // largest code of each length, -1: none
    std::array<int32_t, 17> offset{};           // code + offset: index into symbols
    std::array<uint8_t, 256> symbols{};
    int total = 0;
    bool defined = false;

    bool Define(const uint8_t* counts, const uint8_t* values, int count) {
        std::copy(values, values + count, symbols.begin());
        fast.fill(0);
        int code = 0;
        int index = 0;
        for (int length = 1; length <= 16; ++length) {
            const int ofLength = counts[length - 1];
            offset[length] = index - code;
            for (int i = 0; i < ofLength; ++i, ++code, ++index) {
                if (code >= (1 << length))
                    return false; // more codes than the length holds
                if (length <= lookBits) {
                    const int first = code << (lookBits - length);
                    const int spread = 1 << (lookBits - length);
                    const uint8_t symbol = symbols[size_t(index)];
                    std::fill_n(fast.begin() + first, spread, uint16_t(length << 8 | symbol));
                }
            }
            largest[length] = ofLength > 0 ? code - 1 : -1;
            code <<= 1;
        }
        total = count;
        defined = true;
        steps.clear();
        return true;
    }

    // Steps for the frequencies' codes, once the scan is known to use them:
    // a header may define codes any number of times.
    void MakeSteps() {
        if (!steps.empty())
            return;
        steps.resize(size_t(1) << stepBits);
        for (size_t window = 0; window < steps.size(); ++window)
            steps[window] = StepsIn(uint64_t(window) << (64 - stepBits));
    }

    // The symbol whose code starts window (most significant bit first), and
    // its length; -1 when no code does.
    int Decode(uint64_t window, int& length) const {
        if (const uint16_t entry = fast[window >> (64 - lookBits)]) {
            length = entry >> 8;
            return entry & 0xFF;
        }
        for (length = lookBits + 1; length <= 16; ++length) {
            const auto code = int32_t(window >> (64 - length));
            if (code <= largest[length]) {
                const int index = code + offset[length];
                return index < total ? symbols[size_t(index)] : -1;
            }
        }
        return -1;
    }

    // What a frequency's symbol, after a code of length bits, steps over.
    static Step StepOf(int length, int symbol) {
        const int run = symbol >> 4;
        const int bits = symbol & 15;
        if (bits != 0)
            return {uint8_t(length + bits), uint8_t(run + 1), false};
        return {uint8_t(length), uint8_t(run == 15 ? 16 : 0), run != 15};
    }

private:
    // The whole steps within the first stepBits of window, fewer than a
    // block's 63 coefficients.
    Step StepsIn(uint64_t window) const {
        Step all;
        while (!all.end) {
            int length = 0;
            const int symbol = Decode(window << all.bits, length);
            if (symbol < 0)
                break;
            const Step one = StepOf(length, symbol);
            if (all.bits + one.bits > stepBits || all.coefficients + one.coefficients >= 63)
                break;
            all = {uint8_t(all.bits + one.bits), uint8_t(all.coefficients + one.coefficients),
                   one.end};
        }
        return all;
    }
};

struct ScanComponent {
    int h = 1;
    int v = 1;
    int quant = 1;  // the mean's quantisation step
    int dcCode = 0; // of the scan's codes
    int acCode = 0;
    int blocksAcross = 0; // in the component's plane of means
};

// What the header says about the one scan, and where its codes lie.
struct Scan {
    int width = 0;
    int height = 0;
    std::vector<ScanComponent> components;
    std::array<HuffmanCode, 4> dcCodes, acCodes;
    int maxH = 1;
    int maxV = 1;
    int mcusAcross = 0;
    int mcusDown = 0;
    // For each block of a minimum coded unit: its component and place.
    std::vector<uint8_t> blockComponent, blockX, blockY;
    qsizetype codesBegin = 0;
    // A progressive picture's first scan holds the means alone, without
    // their last pointShift bits.
    bool progressive = false;
    int pointShift = 0;

    qsizetype BlocksPerUnit() const { return qsizetype(blockComponent.size()); }
    qsizetype TotalBlocks() const { return qsizetype(mcusAcross) * mcusDown * BlocksPerUnit(); }
};

class HeaderReader {
public:
    explicit HeaderReader(const QByteArray& jpeg)
        : data(reinterpret_cast<const uint8_t*>(jpeg.constData())), size(jpeg.size()) {}

    std::optional<Scan> Read() {
        if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
            return std::nullopt;
        qsizetype at = 2;
        while (at + 4 <= size) {
            if (data[at] != 0xFF)
                return std::nullopt;
            while (at < size && data[at] == 0xFF)
                ++at; // fill bytes
            if (at + 3 > size)
                return std::nullopt;
            const uint8_t marker = data[at];
            const int length = data[at + 1] << 8 | data[at + 2];
            const qsizetype begin = at + 3;
            const qsizetype end = at + 1 + length;
            if (length < 2 || end > size)
                return std::nullopt;
            if (!Segment(marker, begin, end))
                return std::nullopt;
            if (marker == 0xDA)
                return Finish(end);
            at = end;
        }
        return std::nullopt;
    }

private:
    bool Segment(uint8_t marker, qsizetype begin, qsizetype end) {
        switch (marker) {
        case 0xC0: // baseline
        case 0xC1: // extended, Huffman-coded
            return Frame(begin, end);
        case 0xC2: // progressive, Huffman-coded
            scan.progressive = true;
            return Frame(begin, end);
        case 0xC4:
            return Tables(begin, end);
        case 0xDB:
            return Quantisation(begin, end);
        case 0xDD:
            return end - begin >= 2 && (data[begin] | data[begin + 1]) == 0; // no restarts
        case 0xDA:
            return Start(begin, end);
        case 0xEE:
            return false; // an Adobe block may say the colours are not YCbCr
        default:
            // Other frames (progressive, lossless, arithmetic codes) and
            // markers without a segment are the general decoder's.
            return (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
        }
    }

    bool Frame(qsizetype at, qsizetype end) {
        if (!scan.components.empty() || end - at < 6 || data[at] != 8)
            return false;
        scan.height = data[at + 1] << 8 | data[at + 2];
        scan.width = data[at + 3] << 8 | data[at + 4];
        const int count = data[at + 5];
        if ((count != 1 && count != 3) || end - at < 6 + 3 * count || scan.width == 0 ||
            scan.height == 0)
            return false;
        for (int i = 0; i < count; ++i) {
            const uint8_t* c = data + at + 6 + 3 * i;
            ids[size_t(i)] = c[0];
            ScanComponent component;
            component.h = c[1] >> 4;
            component.v = c[1] & 15;
            quantTable[size_t(i)] = c[2];
            if (component.h < 1 || component.h > 4 || component.v < 1 || component.v > 4 ||
                c[2] > 3)
                return false;
            scan.components.push_back(component);
        }
        return ids != std::array<uint8_t, 3>{'R', 'G', 'B'}; // else stored as RGB
    }

    bool Tables(qsizetype at, qsizetype end) {
        while (at < end) {
            if (end - at < 17)
                return false;
            const int kind = data[at] >> 4;
            const int id = data[at] & 15;
            const uint8_t* counts = data + at + 1;
            int total = 0;
            for (int i = 0; i < 16; ++i)
                total += counts[i];
            if (kind > 1 || id > 3 || total > 256 || end - at < 17 + total)
                return false;
            HuffmanCode& code = (kind == 0 ? scan.dcCodes : scan.acCodes)[size_t(id)];
            if (!code.Define(counts, data + at + 17, total))
                return false;
            at += 17 + total;
        }
        return true;
    }

    bool Quantisation(qsizetype at, qsizetype end) {
        while (at < end) {
            const int precision = data[at] >> 4;
            const bool wide = precision == 1;
            const int id = data[at] & 15;
            const qsizetype length = 1 + 64 * (wide ? 2 : 1);
            if (precision > 1 || id > 3 || end - at < length)
                return false;
            // The first value, in zigzag order, is the mean's.
            steps[size_t(id)] = wide ? data[at + 1] << 8 | data[at + 2] : data[at + 1];
            at += length;
        }
        return true;
    }

    bool Start(qsizetype at, qsizetype end) {
        const auto count = qsizetype(scan.components.size());
        if (count == 0 || end - at < 1 + 2 * count + 3 || data[at] != count)
            return false;
        for (qsizetype i = 0; i < count; ++i) {
            const uint8_t* s = data + at + 1 + 2 * i;
            if (s[0] != ids[size_t(i)])
                return false; // in another order than the frame's
            ScanComponent& component = scan.components[size_t(i)];
            component.dcCode = s[1] >> 4 & 3;
            component.acCode = s[1] & 3;
            component.quant = steps[size_t(quantTable[size_t(i)])];
            const bool acDefined = scan.acCodes[size_t(component.acCode)].defined;
            if (!scan.dcCodes[size_t(component.dcCode)].defined ||
                (!acDefined && !scan.progressive) || component.quant == 0)
                return false;
        }
        const uint8_t* spectral = data + at + 1 + 2 * count;
        if (!scan.progressive)
            return spectral[0] == 0 && spectral[1] == 63 && spectral[2] == 0;
        scan.pointShift = spectral[2] & 15;
        return spectral[0] == 0 && spectral[1] == 0 && (spectral[2] >> 4) == 0 &&
               scan.pointShift <= 13;
    }

    std::optional<Scan> Finish(qsizetype codesBegin) {
        scan.codesBegin = codesBegin;
        for (const ScanComponent& c : scan.components) {
            scan.maxH = std::max(scan.maxH, c.h);
            scan.maxV = std::max(scan.maxV, c.v);
        }
        if (scan.components.size() == 1) {
            // One component alone is coded a block at a time.
            ScanComponent& only = scan.components.front();
            only.h = only.v = scan.maxH = scan.maxV = 1;
        }
        for (const ScanComponent& c : scan.components) {
            if (scan.maxH % c.h != 0 || scan.maxV % c.v != 0)
                return std::nullopt; // a ratio that is not whole
        }
        scan.mcusAcross = (scan.width + 8 * scan.maxH - 1) / (8 * scan.maxH);
        scan.mcusDown = (scan.height + 8 * scan.maxV - 1) / (8 * scan.maxV);
        for (size_t i = 0; i < scan.components.size(); ++i) {
            ScanComponent& c = scan.components[i];
            c.blocksAcross = scan.mcusAcross * c.h;
            for (int y = 0; y < c.v; ++y) {
                for (int x = 0; x < c.h; ++x) {
                    scan.blockComponent.push_back(uint8_t(i));
                    scan.blockX.push_back(uint8_t(x));
                    scan.blockY.push_back(uint8_t(y));
                }
            }
        }
        if (scan.BlocksPerUnit() > 10)
            return std::nullopt; // more than a unit may hold
        for (const ScanComponent& c : scan.components) {
            if (!scan.progressive)
                scan.acCodes[size_t(c.acCode)].MakeSteps();
        }
        return scan;
    }

    const uint8_t* data;
    qsizetype size;
    Scan scan;
    std::array<int, 4> steps{};
    std::array<uint8_t, 3> ids{}, quantTable{};
};

// ---- The codes ----

// Bytes read past the end of the codes: zeros, enough for the longest block.
constexpr qsizetype tailBytes = 512;

// The scan's codes with the stuffed zero after each 0xFF byte taken out.
struct Codes {
    LargeArray<uint8_t> bytes; // with tailBytes of zeros after the codes
    uint32_t endBit = 0;
};

// Nothing when a restart marker lies among the codes or they are too long
// for bit positions of 32 bits.
std::optional<Codes> Unstuffed(const QByteArray& jpeg, qsizetype begin) {
    const auto* data = reinterpret_cast<const uint8_t*>(jpeg.constData());
    const qsizetype size = jpeg.size();
    Codes codes{NewLargeArray<uint8_t>(size_t(size - begin + tailBytes))};
    if (!codes.bytes)
        return std::nullopt;
    uint8_t* out = codes.bytes.get();
    qsizetype at = begin;
    while (at < size) {
        const auto* ff =
            static_cast<const uint8_t*>(std::memchr(data + at, 0xFF, size_t(size - at)));
        const qsizetype next = ff ? ff - data : size;
        out = std::copy(data + at, data + next, out);
        if (next + 1 >= size)
            break;
        const uint8_t after = data[next + 1];
        if (after == 0x00) {
            *out++ = 0xFF;
            at = next + 2;
        } else if (after == 0xFF) {
            at = next + 1; // a fill byte
        } else if (after >= 0xD0 && after <= 0xD7) {
            return std::nullopt;
        } else {
            break; // the marker after the scan
        }
    }
    const qsizetype length = out - codes.bytes.get();
    std::fill_n(out, tailBytes, 0);
    if (length >= qsizetype(UINT32_MAX / 8))
        return std::nullopt;
    codes.endBit = uint32_t(length * 8);
    return codes;
}

// One part's reading: for every block begun, the mean so far of its
// component, and for the first blocks also the bit each began at and its
// place in the unit, where the part before may meet this one. A part begun
// anywhere knows its means only up to one amount for each component: means
// are summed modulo 2^16, which holds every true mean, so that taking that
// amount away gives the true ones whatever the sums in between.
struct Blocks {
    // The parts fall into step with the codes within a few units; blocks
    // beyond these are not looked for.
    static constexpr qsizetype placesKept = qsizetype(1) << 14;

    std::unique_ptr<uint16_t[]> means; // in small pages: a part fills a part of it
    std::vector<uint32_t> starts;
    std::vector<uint8_t> places;
    qsizetype count = 0;
    qsizetype capacity = 0;
    std::vector<qsizetype> restarts; // blocks whose codes did not decode

    bool Allocate(qsizetype blocks) {
        means.reset(new (std::nothrow) uint16_t[size_t(blocks)]);
        starts.resize(size_t(std::min(blocks, placesKept)));
        places.resize(size_t(std::min(blocks, placesKept)));
        capacity = blocks;
        return bool(means);
    }
    bool Full() const { return count == capacity; }
};

class CodeReader {
public:
    CodeReader(const Scan& scan, const Codes& codes, uint32_t bit)
        : scan(scan), codes(codes.bytes.get()), endBit(codes.endBit), bit(bit) {}

    bool AtEnd() const { return bit >= endBit; }
    uint32_t Bit() const { return bit; }
    int Place() const { return place; }

    // Reads one block into blocks, which must have room. A code that does
    // not decode puts the reader a bit further on, at the start of a unit.
    void Next(Blocks& blocks) {
        const qsizetype i = blocks.count++;
        if (i < Blocks::placesKept) {
            blocks.starts[size_t(i)] = bit;
            blocks.places[size_t(i)] = uint8_t(place);
        }
        const uint32_t start = bit;
        const int c = scan.blockComponent[size_t(place)];
        if (!ReadBlock(scan.components[size_t(c)], means[size_t(c)])) {
            blocks.restarts.push_back(i);
            bit = start + 1;
            means.fill(0);
            place = 0;
            blocks.means[i] = 0;
            return;
        }
        blocks.means[i] = uint16_t(means[size_t(c)]);
        place = place + 1 == scan.BlocksPerUnit() ? 0 : place + 1;
    }

private:
    uint64_t Window() const {
        uint64_t word = 0;
        std::memcpy(&word, codes + (bit >> 3), sizeof word);
        return qFromBigEndian(word) << (bit & 7);
    }

    // One window holds a code and its value bits at least this many times
    // over: 57 bits, less the longest code and value.
    static constexpr int freeBits = 57 - 31;

    bool ReadBlock(const ScanComponent& component, uint32_t& mean) {
        uint64_t window = Window();
        int length = 0;
        const int size = scan.dcCodes[size_t(component.dcCode)].Decode(window, length);
        if (size < 0 || size > 11)
            return false;
        if (size > 0) {
            const auto value = int32_t((window << length) >> (64 - size));
            mean += uint32_t(value < (1 << (size - 1)) ? value - (1 << size) + 1 : value);
        }
        int used = length + size;
        if (scan.progressive) {
            bit += uint32_t(used);
            return true;
        }
        const HuffmanCode& ac = scan.acCodes[size_t(component.acCode)];
        for (int k = 1; k < 64;) {
            if (used > freeBits) {
                bit += uint32_t(used);
                window = Window();
                used = 0;
            }
            const uint64_t next = window << used;
            HuffmanCode::Step step = ac.steps[next >> (64 - HuffmanCode::stepBits)];
            if (step.bits == 0 || k + step.coefficients >= 64) {
                // One code alone: one longer than the steps know, or one
                // that may end the block at its last coefficient.
                const int symbol = ac.Decode(next, length);
                if (symbol < 0)
                    return false;
                step = HuffmanCode::StepOf(length, symbol);
            }
            used += step.bits;
            if (step.end)
                break;
            k += step.coefficients;
            if (k > 64)
                return false;
        }
        bit += uint32_t(used);
        return true;
    }

    const Scan& scan;
    const uint8_t* codes;
    const uint32_t endBit;
    uint32_t bit;
    int place = 0;
    std::array<uint32_t, 3> means{};
};

// Blocks between two checks of the cancel flag.
constexpr qsizetype blocksPerLook = 4096;

struct Part {
    Blocks blocks;
    // The blocks up to the next part's first bit: all the part before reads
    // of this one's while it goes on reading.
    qsizetype ownBlocks = 0;
    // Where the part, read on past its end, met the next part: its own
    // block there, and the next part's.
    std::optional<std::pair<qsizetype, qsizetype>> met;
};

class PartReader {
public:
    PartReader(const Scan& scan, const Codes& codes, std::vector<Part>& parts,
               std::deque<std::latch>& ownDone, const std::atomic<bool>* cancel)
        : scan(scan), codes(codes), parts(parts), ownDone(ownDone), cancel(cancel) {}

    // Reads part index from its first bit to the next part's, then on until
    // it meets the next part, or to the end of the codes.
    void Read(size_t index, uint32_t from, uint32_t to) {
        Part& part = parts[index];
        CodeReader reader(scan, codes, from);
        {
            // The part before waits for this one's own blocks, also when
            // reading them failed.
            const struct CountDown {
                Part& part;
                std::latch& done;
                ~CountDown() {
                    part.ownBlocks = part.blocks.count;
                    done.count_down();
                }
            } countDown{part, ownDone[index]};
            while (!reader.AtEnd() && reader.Bit() < to && GoesOn(part.blocks))
                reader.Next(part.blocks);
        }
        if (index + 1 == parts.size())
            return;
        ownDone[index + 1].wait();
        const Blocks& next = parts[index + 1].blocks;
        const qsizetype known = std::min(parts[index + 1].ownBlocks, Blocks::placesKept);
        const qsizetype perUnit = scan.BlocksPerUnit();
        qsizetype at = 0;
        while (!reader.AtEnd() && GoesOn(part.blocks)) {
            while (at < known && next.starts[size_t(at)] < reader.Bit())
                ++at;
            if (at + perUnit <= known && part.blocks.count + perUnit <= part.blocks.capacity &&
                next.starts[size_t(at)] == reader.Bit() &&
                next.places[size_t(at)] == reader.Place()) {
                // A unit more, to learn how far apart the two parts' means are.
                part.met = std::pair(part.blocks.count, at);
                for (qsizetype i = 0; i < perUnit; ++i)
                    reader.Next(part.blocks);
                return;
            }
            reader.Next(part.blocks);
        }
    }

private:
    bool GoesOn(const Blocks& blocks) const {
        if (blocks.Full())
            return false;
        return !cancel || blocks.count % blocksPerLook != 0 || !cancel->load();
    }

    const Scan& scan;
    const Codes& codes;
    std::vector<Part>& parts;
    std::deque<std::latch>& ownDone;
    const std::atomic<bool>* cancel;
};

// ---- The picture ----

uint8_t Clamped(int64_t value) {
    return uint8_t(std::clamp<int64_t>(value, 0, 255));
}

// The picture, painted a unit at a time from the means of its blocks in the
// order of the codes: each block's sample over the pixels it covers.
class Mosaic {
public:
    explicit Mosaic(const Scan& scan)
        : scan(scan), perUnit(size_t(scan.BlocksPerUnit())),
          picture(NewPicture((scan.width + 7) / 8, (scan.height + 7) / 8)), width(picture.width()),
          height(picture.height()), stride(size_t(picture.bytesPerLine())),
          unitsRight(scan.mcusAcross * scan.maxH),
          pixels(picture.isNull() ? nullptr : picture.bits()) {
        for (size_t place = 0; place < perUnit; ++place) {
            const auto c = size_t(scan.blockComponent[place]);
            quant[place] = scan.components[c].quant;
            component[place] = uint8_t(c);
        }
        // Which block of each component a pixel of the unit takes.
        for (int y = 0; y < scan.maxV; ++y) {
            for (int x = 0; x < scan.maxH; ++x) {
                for (size_t place = 0; place < perUnit; ++place) {
                    const ScanComponent& c = scan.components[component[place]];
                    if (scan.blockX[place] == x * c.h / scan.maxH &&
                        scan.blockY[place] == y * c.v / scan.maxV)
                        sources[size_t(y * scan.maxH + x)][component[place]] = uint8_t(place);
                }
            }
        }
    }

    bool Ready() const { return !picture.isNull(); }

    // Puts count blocks, the first of them the scan's block number first,
    // whose means are means[i] plus the amount of the block's component.
    void Put(qsizetype first, const uint16_t* means, qsizetype count,
             std::array<uint16_t, 3> amount) {
        const int pointShift = scan.pointShift;
        auto place = size_t(first) % perUnit;
        const auto unit = size_t(first) / perUnit;
        Unit at{int(unit % size_t(scan.mcusAcross)) * scan.maxH,
                int(unit / size_t(scan.mcusAcross)) * scan.maxV};
        for (qsizetype i = 0; i < count; ++i) {
            const auto mean = int16_t(uint16_t(means[i] + amount[component[place]]));
            // The inverse transform of a mean alone, rounded as decoders do.
            const int64_t sample = (((int64_t(mean) << pointShift) * quant[place] + 4) >> 3) + 128;
            samples[place] = Clamped(sample);
            if (++place < perUnit)
                continue;
            place = 0;
            Paint(at);
            at.left += scan.maxH;
            if (at.left >= unitsRight) {
                at.left = 0;
                at.top += scan.maxV;
            }
        }
    }

    QImage Picture() && { return std::move(picture); }

private:
    static constexpr size_t maxBlocksPerUnit = 10;

    struct Unit {
        int left = 0; // its first pixel
        int top = 0;
    };

    // The pixels of a unit whose samples are all there.
    void Paint(Unit unit) {
        const int right = std::min(unit.left + scan.maxH, width);
        const int bottom = std::min(unit.top + scan.maxV, height);
        for (int y = unit.top; y < bottom; ++y) {
            auto* row = reinterpret_cast<QRgb*>(pixels + size_t(y) * stride);
            const auto* from = &sources[size_t((y - unit.top) * scan.maxH)];
            for (int x = unit.left; x < right; ++x, ++from) {
                const uint8_t luma = samples[(*from)[0]];
                row[x] = perUnit == 1 ? qRgb(luma, luma, luma)
                                      : FromYCbCr(luma, samples[(*from)[1]], samples[(*from)[2]]);
            }
        }
    }

    // In large pages: a stand-in of a photo takes a mebibyte or two. Opaque,
    // so that it draws without blending.
    static QImage NewPicture(int width, int height) {
        const qsizetype bytes = qsizetype(width) * height * 4;
        void* pixels = AllocateLarge(size_t(bytes));
        if (!pixels)
            return {};
        return QImage(
            static_cast<uchar*>(pixels), width, height, width * 4, QImage::Format_RGB32,
            [](void* memory) { FreeLarge()(memory); }, pixels);
    }

    static QRgb FromYCbCr(int y, int cb, int cr) {
        cb -= 128;
        cr -= 128;
        constexpr int half = 1 << 15;
        const int r = y + ((91881 * cr + half) >> 16);
        const int g = y + ((-22554 * cb - 46802 * cr + half) >> 16);
        const int b = y + ((116130 * cb + half) >> 16);
        return qRgb(Clamped(r), Clamped(g), Clamped(b));
    }

    const Scan& scan;
    const size_t perUnit;
    QImage picture;
    const int width;
    const int height;
    const size_t stride;
    const int unitsRight; // the pixel right of the last unit across
    uchar* const pixels;
    // For each block of a unit: its mean's quantisation step, its
    // component, and its sample in the unit being painted.
    std::array<int, maxBlocksPerUnit> quant{};
    std::array<uint8_t, maxBlocksPerUnit> component{};
    std::array<uint8_t, maxBlocksPerUnit> samples{};
    // For each pixel of a unit, the block of each component it shows.
    std::array<std::array<uint8_t, 3>, 16> sources{};
};

// Paints the means of every block from the parts joined where they met;
// false when a code among them did not decode or blocks are missing.
bool Join(const Scan& scan, const std::vector<Part>& parts, Mosaic& mosaic) {
    const qsizetype total = scan.TotalBlocks();
    const qsizetype perUnit = scan.BlocksPerUnit();
    qsizetype joined = 0;
    std::array<uint16_t, 3> shift{};
    qsizetype from = 0;
    for (size_t p = 0; p < parts.size() && joined < total; ++p) {
        const Blocks& own = parts[p].blocks;
        const auto& met = parts[p].met;
        const qsizetype to = std::min(met ? met->first : own.count, from + total - joined);
        const bool damaged = std::any_of(own.restarts.begin(), own.restarts.end(),
                                         [&](qsizetype r) { return r >= from && r < to; });
        if (damaged)
            return false;
        if (to > from) {
            mosaic.Put(joined, own.means.get() + from, to - from, shift);
            joined += to - from;
        }
        if (!met)
            break;
        // The next part's means, read from an unknown start, differ from the
        // true ones by one amount for each component.
        const Blocks& next = parts[p + 1].blocks;
        std::array<uint16_t, 3> nextShift{};
        for (qsizetype i = 0; i < perUnit; ++i) {
            const int c = scan.blockComponent[size_t((joined + i) % perUnit)];
            nextShift[size_t(c)] = uint16_t(own.means[met->first + i] + shift[size_t(c)] -
                                            next.means[met->second + i]);
        }
        shift = nextShift;
        from = met->second;
    }
    return joined == total;
}

} // namespace

std::optional<BlockMeans> DecodeJpegBlockMeans(const QByteArray& jpeg, int parts,
                                               const std::atomic<bool>* cancel) {
    const std::optional<Scan> scan = HeaderReader(jpeg).Read();
    if (!scan || !IsDecodableSize(QSize(scan->width, scan->height)))
        return std::nullopt;
    const std::optional<Codes> codes = Unstuffed(jpeg, scan->codesBegin);
    if (!codes)
        return std::nullopt;
    // Every part begins at a byte of its own.
    parts = int(std::clamp<uint32_t>(uint32_t(std::max(parts, 1)), 1,
                                     std::max<uint32_t>(codes->endBit / 8, 1)));
    std::vector<Part> read(static_cast<size_t>(parts));
    for (Part& part : read) {
        if (!part.blocks.Allocate(scan->TotalBlocks() + scan->BlocksPerUnit() + 1))
            return std::nullopt;
    }
    std::deque<std::latch> done;
    for (int p = 0; p < parts; ++p)
        done.emplace_back(1);
    PartReader reader(*scan, *codes, read, done, cancel);
    const auto firstBit = [&](int p) {
        return p == parts
                   ? codes->endBit
                   : uint32_t(uint64_t(codes->endBit / 8) * uint64_t(p) / uint64_t(parts) * 8);
    };
    std::vector<std::future<void>> others;
    for (int p = 1; p < parts; ++p) {
        try {
            others.push_back(std::async(std::launch::async, [&, p] {
                reader.Read(size_t(p), firstBit(p), firstBit(p + 1));
            }));
        } catch (const std::system_error&) {
            // No thread to be had: the parts begun read on to the end.
            for (int rest = p; rest < parts; ++rest)
                done[size_t(rest)].count_down();
            break;
        }
    }
    reader.Read(0, 0, firstBit(1));
    for (auto& other : others)
        other.wait();
    if (cancel && cancel->load())
        return std::nullopt;
    Mosaic mosaic(*scan);
    if (!mosaic.Ready() || !Join(*scan, read, mosaic))
        return std::nullopt;
    return BlockMeans{std::move(mosaic).Picture(), QSize(scan->width, scan->height)};
}
