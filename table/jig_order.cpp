#include "table/jig_order.h"

#include <algorithm>
#include <bit>

// How the exchange sort orders one group.
//
// At position i the sort scans j = i+1.. and swaps whenever entry j comes
// before the entry now at i, so position i ends with the first entry (in the
// array's current order) of the earliest remaining group, and every entry that
// was at i on the way moves on to the place of the next smaller entry. For a
// group v, call the entries of earlier groups "before" and the others "after".
// An entry of v moves only when it is the first entry from i on that is not
// "after" v, and it then jumps to the place of the first "before" entry behind
// it, past every other entry of v in between; each pass takes out one "before"
// entry. Seen on the entries of v and the "before" entries alone, in index
// order (the sort starts from index order), that is a queue: an entry of v
// joins at the back, and each "before" entry met while the queue is not empty
// turns it by one place (its front goes to the back). When no "before" entry
// is left the entries of v leave in queue order.
//
// With r_t "before" entries between the t-th and the (t+1)-th member of v (or
// after the last one), the queue is: push member 0, turn r_0 times, push
// member 1, turn r_1 times, ... A Fenwick tree over the piece indexes counts
// the r_t; the queue is then replayed backwards over the c final places of the
// group with a second Fenwick tree of free places, so a group of c members
// costs O(c log n) and the whole order O(n log n).

namespace {

// Prefix sums over 0..n-1 with the k-th set place found by binary lifting.
class TFenwick {
public:
    void reset(int32_t n) {
        n_ = n;
        t_.assign(size_t(n) + 1, 0);
        top_ = 1;
        while (top_ * 2 <= n_) top_ *= 2;
    }
    // Every place holds 1.
    void resetOnes(int32_t n) {
        reset(n);
        for (int32_t i = 1; i <= n; ++i) t_[size_t(i)] = i & -i;
    }
    void add(int32_t i, int32_t v) {
        for (++i; i <= n_; i += i & -i) t_[size_t(i)] += v;
    }
    // Sum of places 0..i-1.
    int32_t prefix(int32_t i) const {
        int32_t s = 0;
        for (; i > 0; i -= i & -i) s += t_[size_t(i)];
        return s;
    }
    // The place holding the (k+1)-th unit (places hold 0 or 1).
    int32_t kth(int32_t k) const {
        int32_t pos = 0;
        for (int32_t step = top_; step > 0; step >>= 1) {
            if (pos + step <= n_ && t_[size_t(pos + step)] <= k) {
                pos += step;
                k -= t_[size_t(pos)];
            }
        }
        return pos;
    }

private:
    std::vector<int32_t> t_;
    int32_t n_ = 0;
    int32_t top_ = 1;
};

// A set of places 0..n-1 that counts its members below a place: one bit per
// place and a Fenwick tree of the 64-place words, so that adding a place and
// counting cost a few steps over a few cache lines.
class TPlaceCounter {
public:
    void reset(int32_t n) {
        bits_.assign(size_t(n) / 64 + 1, 0);
        words_.reset(int32_t(bits_.size()));
    }
    void add(int32_t i) {
        bits_[size_t(i) >> 6] |= uint64_t(1) << (i & 63);
        words_.add(i >> 6, 1);
    }
    // Members among 0..i-1.
    int32_t countBelow(int32_t i) const {
        const uint64_t low = bits_[size_t(i) >> 6] & ((uint64_t(1) << (i & 63)) - 1);
        return words_.prefix(i >> 6) + std::popcount(low);
    }

private:
    std::vector<uint64_t> bits_;
    TFenwick words_;
};

// Working buffers, kept between calls so that a sort allocates nothing once
// they have grown to the piece count (main thread only).
struct TOrderScratch {
    std::vector<int32_t> members;  // indexes by group in the sort's direction, by index inside a group
    std::vector<int32_t> bucket;   // counting-sort starts
    std::vector<int32_t> turns;    // r_t of the group in hand
    std::vector<int32_t> places;   // final places of the group in hand
    TPlaceCounter before;          // pieces of earlier groups
    TFenwick freePlaces;           // the group's places not yet given
};
TOrderScratch scratch;

// members := the indexes sorted by group (in the direction) and by index.
void groupMembers(const int32_t *groups, int32_t n, bool bDescending, std::vector<int32_t> &members) {
    members.resize(size_t(n));
    bool dense = true;
    for (int32_t k = 0; k < n && dense; ++k) dense = groups[k] >= 0 && groups[k] < n;
    if (dense) {
        std::vector<int32_t> &start = scratch.bucket;
        start.assign(size_t(n) + 1, 0);
        for (int32_t k = 0; k < n; ++k) {
            int32_t slot = bDescending ? n - 1 - groups[k] : groups[k];
            ++start[size_t(slot) + 1];
        }
        for (int32_t s = 0; s < n; ++s) start[size_t(s) + 1] += start[size_t(s)];
        for (int32_t k = 0; k < n; ++k) {
            int32_t slot = bDescending ? n - 1 - groups[k] : groups[k];
            members[size_t(start[size_t(slot)]++)] = k;
        }
        return;
    }
    for (int32_t k = 0; k < n; ++k) members[size_t(k)] = k;
    std::sort(members.begin(), members.end(), [groups, bDescending](int32_t a, int32_t b) {
        if (groups[a] != groups[b]) return bDescending ? groups[a] > groups[b] : groups[a] < groups[b];
        return a < b;
    });
}

}  // namespace

void exchangeSortOrder(const int32_t *groups, int32_t n, bool bDescending, std::vector<TJigOrder> &out) {
    if (n < 0) n = 0;
    out.resize(size_t(n));
    std::vector<int32_t> &members = scratch.members;
    groupMembers(groups, n, bDescending, members);
    scratch.before.reset(n);
    size_t written = 0;
    for (int32_t first = 0; first < n;) {
        int32_t g = groups[members[size_t(first)]];
        int32_t end = first + 1;
        while (end < n && groups[members[size_t(end)]] == g) ++end;
        int32_t c = end - first;
        const int32_t *m = members.data() + first;
        if (c == 1) {
            out[written++] = TJigOrder{g, m[0]};
        } else {
            std::vector<int32_t> &turns = scratch.turns;
            turns.resize(size_t(c));
            for (int32_t t = 0; t < c; ++t) {
                int32_t next = t + 1 < c ? m[t + 1] : n;
                const int32_t between = scratch.before.countBelow(next) - scratch.before.countBelow(m[t] + 1);
                turns[size_t(t)] = between % (t + 1);  // a full turn of t + 1 members changes nothing
            }
            // Replay the queue backwards: at the end its front is place 0.
            std::vector<int32_t> &places = scratch.places;
            places.resize(size_t(c));
            TFenwick &freePlaces = scratch.freePlaces;
            freePlaces.resetOnes(c);
            int32_t head = 0;
            for (int32_t t = c - 1; t >= 0; --t) {
                int32_t size = t + 1;
                int32_t rank = freePlaces.prefix(head) - turns[size_t(t)];
                if (rank < 0) rank += size;
                head = freePlaces.kth(rank);
                // Member t was pushed just before the front of that moment.
                int32_t place = freePlaces.kth(rank > 0 ? rank - 1 : size - 1);
                places[size_t(place)] = m[t];
                freePlaces.add(place, -1);
            }
            for (int32_t p = 0; p < c; ++p) out[written++] = TJigOrder{g, places[size_t(p)]};
        }
        if (end < n)
            for (int32_t t = 0; t < c; ++t) scratch.before.add(m[t]);
        first = end;
    }
}

void exchangeSortOrderReference(const int32_t *groups, int32_t n, bool bDescending, std::vector<TJigOrder> &out) {
    if (n < 0) n = 0;
    out.resize(size_t(n));
    for (int32_t k = 0; k < n; ++k) out[size_t(k)] = TJigOrder{groups[k], k};
    for (int32_t i = 0; i + 1 < n; ++i)
        for (int32_t j = i + 1; j < n; ++j) {
            bool swap = bDescending ? out[size_t(j)].group > out[size_t(i)].group
                                    : out[size_t(j)].group < out[size_t(i)].group;
            if (swap) std::swap(out[size_t(i)], out[size_t(j)]);
        }
}

TJigOrderCache rJigOrderCache;

namespace {
bool sameOrder(const std::vector<TJigOrder> &a, const std::vector<TJigOrder> &b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const TJigOrder &x, const TJigOrder &y) {
               return x.group == y.group && x.index == y.index;
           });
}
}  // namespace

void TJigOrderCache::sort(int32_t n, bool bDescending) {
    n = std::clamp<int32_t>(n, 0, int32_t(arJigs.size()));
    p_Scratch.resize(size_t(n));
    for (int32_t k = 0; k < n; ++k) p_Scratch[size_t(k)] = arJigs[size_t(k)].group;
    if (bDescending) {
        exchangeSortOrder(p_Scratch.data(), n, true, arJigOrder);
        return;
    }
    if (!p_bValid || p_Groups != p_Scratch) {
        exchangeSortOrder(p_Scratch.data(), n, false, p_Ascending);
        p_Groups.swap(p_Scratch);
        p_bValid = true;
    }
    if (!sameOrder(arJigOrder, p_Ascending)) arJigOrder = p_Ascending;
}
