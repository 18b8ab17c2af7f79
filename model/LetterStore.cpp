/*
 * Appends cells to parallel arrays that always grow together, and turns them back into Letter
 * records. After each walk, Settle moves the head past leading gaps and may close the gaps.
 */
#include "model/LetterStore.h"

#include <cassert>

namespace zarnek {

// Gathers cell i's parts back into one record; its flags are copied in through the LetterFlags
// base.
Letter LetterStore::At(size_t i) const {
    Letter cell{};
    static_cast<LetterFlags&>(cell) = phase_[i];
    cell.LetterToWriteAscii = place_[i].Code;
    cell.FadeStep = place_[i].FadeStep;
    cell.LastChangeTick = lastChange_[i];
    cell.ChangeInterval = interval_[i];
    cell.LifeEnd = lifeEnd_[i];
    cell.Left = place_[i].Left;
    cell.Top = place_[i].Top;
    const Size size = sizes_.empty() ? size_ : sizes_[i];
    cell.Wid = size.Wid;
    cell.Hei = size.Hei;
    cell.Life = rare_[i].Life;
    cell.Key = rare_[i].Key;
    return cell;
}

bool LetterStore::InStep() const {
    auto holds = [this](const auto& part) { return part.size() == room_; };
    return room_ % kGroup == 0 && holds(phase_) && holds(lastChange_) && holds(interval_) && holds(lifeEnd_) &&
           holds(place_) && holds(rare_) && (sizes_.empty() || holds(sizes_)) && count_ <= room_;
}

void LetterStore::Grow() {
    // By an eighth at a time: at the densest settings the cells take most of the heap. Every
    // array is grown before room_ says so, so a failure leaves the store as it was.
    const size_t room = (room_ + room_ / 8 + kGroup) & ~(kGroup - 1);
    auto grow = [room](auto& part) {
        // Reserving exactly room first means resize does not have to reallocate beyond it.
        part.reserve(room);
        part.resize(room);
    };
    grow(phase_);
    grow(lastChange_);
    grow(interval_);
    grow(lifeEnd_);
    grow(place_);
    grow(rare_);
    if (!sizes_.empty()) grow(sizes_);
    room_ = room;
    assert(InStep());
}

void LetterStore::Append(const Letter& cell) {
    if (count_ == room_) Grow();
    const Size size{cell.Wid, cell.Hei};
    if (sizes_.empty()) {
        // The first cell sets the common size. The first cell of another size fills sizes_ with
        // that size in every slot, so older cells keep their own.
        if (count_ == 0)
            size_ = size;
        else if (size.Wid != size_.Wid || size.Hei != size_.Hei)
            sizes_.assign(room_, size_);
    }
    const size_t i = count_;
    if (!sizes_.empty()) sizes_[i] = size;
    // Assigns only the LetterFlags part of the record.
    phase_[i] = cell;
    lastChange_[i] = cell.LastChangeTick;
    interval_[i] = cell.ChangeInterval;
    lifeEnd_[i] = cell.LifeEnd;
    place_[i] = {cell.Left, cell.Top, cell.LetterToWriteAscii, cell.FadeStep};
    rare_[i] = {cell.Life, cell.Key};
    ++count_;
}

void LetterStore::Settle(size_t removed) {
    removed_ += removed;
    while (head_ < count_ && IsGap(head_)) ++head_;
    // For example, with 1000 live cells and 300 gaps, 300 > 250, so the gaps are closed.
    if (removed_ > 64 && removed_ > LiveCount() / 4) CloseGaps();
}

void LetterStore::CloseGaps() {
    const bool sized = !sizes_.empty();
    size_t kept = 0;
    // Starts at head_, since every cell before it is a gap; live cells keep their creation order.
    for (size_t i = head_; i < count_; ++i) {
        if (IsGap(i)) continue;
        phase_[kept] = phase_[i];
        lastChange_[kept] = lastChange_[i];
        interval_[kept] = interval_[i];
        lifeEnd_[kept] = lifeEnd_[i];
        place_[kept] = place_[i];
        rare_[kept] = rare_[i];
        if (sized) sizes_[kept] = sizes_[i];
        ++kept;
    }
    // Entries past count_ keep their old values, and the arrays keep their room.
    count_ = kept;
    head_ = removed_ = 0;
}

}  // namespace zarnek
