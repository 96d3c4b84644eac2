#pragma once
// Ties a goods line to a product of the host's product master (orgProduct) before the
// line's row is written: found by product key, then by name, or inserted; a found
// product is completed from the line.
namespace transport {

class clsMercancia;

// Sets line.ProductID; errors reach the caller (the line's save reports them).
void MatchProduct(clsMercancia& line);

}  // namespace transport
