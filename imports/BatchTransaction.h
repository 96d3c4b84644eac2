#pragma once
// The writes of a long run committed some documents at a time: a commit of its own for
// each document waits for the disk every time, which made a large workbook slow. Each
// document's own transaction becomes a savepoint inside the batch's, so a failing one
// still undoes only its own rows.
#include <optional>

#include "DataLayer.h"

namespace transport {

class BatchTransaction {
public:
    explicit BatchTransaction(corvane::DataLayer& dl, int size = 100) : dl_(dl), size_(size) {}
    // Before a document: a batch is open.
    void Begin() {
        if (!tx_) tx_.emplace(dl_);
    }
    // After a document: whether the batch holds `size` documents and is to be committed.
    bool Done() { return ++count_ >= size_; }
    // The documents the batch holds, not yet committed.
    int Count() const { return count_; }
    // Commits what the batch holds: at the end, and before any box (none may wait while
    // a write transaction is open). Left without it, the batch is rolled back.
    // A commit that fails has ended the transaction (its documents are lost) and throws;
    // the next Begin opens a new one.
    void Commit() {
        count_ = 0;
        if (!tx_) return;
        try {
            tx_->Commit();
        } catch (...) {
            tx_.reset();
            throw;
        }
        tx_.reset();
    }

private:
    corvane::DataLayer& dl_;
    int size_;
    int count_ = 0;
    std::optional<corvane::TransactionScope> tx_;
};

}  // namespace transport
