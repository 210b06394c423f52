// Choosing the path, and cEcb on top of it (rijndael.h states the contract).

#include <atomic>

#include "rijndael.h"

namespace sealix {
namespace {

// Read only when ChosenAesPath is called, so a change does not move a cEcb that already exists:
// its path is fixed at construction.
std::atomic<bool> tablePathForced{false};

}  // namespace

AesPath ChosenAesPath() {
    // Relaxed order is enough because the flag stands alone and no other data is published through
    // it.
    if (tablePathForced.load(std::memory_order_relaxed)) return AesPath::Table;
    return HardwareAesAvailable() ? AesPath::Hardware : AesPath::Table;
}

void ForceTablePath(bool force) {
    tablePathForced.store(force, std::memory_order_relaxed);
}

cEcb::cEcb(cRijndael &tables, AesPath path) : tables_(tables), path_(path) {
    // The cHardwareAes constructor throws CipherError where the CPU lacks the instructions, so
    // asking for Hardware there fails here instead of falling back to the tables.
    if (path_ == AesPath::Hardware) hardware_ = std::make_unique<cHardwareAes>();
}

cEcb::~cEcb() = default;

// Only the chosen path gets the key; with hardware_ set, tables_ is left as it was.
int cEcb::SetCipherKey(std::span<const std::uint8_t> pass, int KeyBits) {
    return hardware_ ? hardware_->SetCipherKey(pass, KeyBits) : tables_.SetCipherKey(pass, KeyBits);
}

// A non-null hardware_ selects the path, the same test as in SetCipherKey, so blocks meet the key
// set there.
void cEcb::EncryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const {
    if (hardware_) {
        hardware_->EncryptBlocks(in, out);
    } else {
        tables_.EncryptBlocks(in, out);
    }
}

void cEcb::DecryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const {
    if (hardware_) {
        hardware_->DecryptBlocks(in, out);
    } else {
        tables_.DecryptBlocks(in, out);
    }
}

}  // namespace sealix
