// The two sides of a transfer by the source document's type and recipient.
#include "CrearTraslado.h"
#include "TransferFixture.h"

namespace transfer_test {

// The fixture builds both parties and their addresses. The supplier has no delivery address (0),
// so cases with the supplier as a side expect its fiscal address sFis. The own entity's delivery
// address ownAddr comes from the orgBusinessEntityMainInfo row.
class TransferSides : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        ownAddr = address("Planta");
        exec("INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, AddressDeliveryDetailID) VALUES (?, ?)",
             {Variant(own), Variant(ownAddr)});
        cDel = address("Entrega cliente");
        customer = entity("Cliente", cDel, address("Fiscal cliente"));
        sFis = address("Fiscal proveedor");
        supplier = entity("Proveedor", 0, sFis);
        deliverTo = address("Obra");
        from = depot("Norte", address("Almacén norte"));
        to = depot("Sur", address("Almacén sur"));
    }
    // Reads the address the depot row was created with, so the depot case can compare against it.
    int32_t LookupDepot(int32_t d) {
        return scalar("SELECT AddressDetailID FROM orgDepot WHERE DepotID=?", {Variant(d)}).toLong();
    }
    int32_t ownAddr = 0, cDel = 0, customer = 0, sFis = 0, supplier = 0, deliverTo = 0, from = 0, to = 0;
};

TEST_F(TransferSides, ByTypeAndRecipient) {
    struct Case {
        const char* name;
        int32_t type, recipient;
        // Side fields point at fixture members filled in SetUp, or at zero for a side expected to
        // stay empty.
        int32_t* be;
        bool deliver;
        // origin entity, origin address, destination entity, destination address, counterpart
        int32_t *oBE, *oAD, *dBE, *dAD, *counter;
        bool depotFrom;  // the transfer's depot is DepotIDFrom, else the source's DepotID
    };
    int32_t zero = 0;
    // Recipient 1 against 2 flips the sides: type 5 to a customer goes from own to customer at
    // deliverTo, but with recipient 2 it goes from supplier at sFis to own. Without a delivery
    // address, the customer's delivery address cDel is used.
    const Case cases[] = {
        {"sale to a customer, delivered elsewhere", 5, 1, &customer, true, &own, &ownAddr, &customer, &deliverTo, &customer, false},
        {"sale to a customer", 3, 1, &customer, false, &own, &ownAddr, &customer, &cDel, &customer, false},
        {"sale, not a customer", 5, 2, &supplier, true, &supplier, &sFis, &own, &ownAddr, &supplier, false},
        {"purchase from a customer", 4, 1, &supplier, true, &supplier, &sFis, &own, &ownAddr, &supplier, false},
        {"purchase, not a customer", 6, 2, &customer, false, &own, &ownAddr, &customer, &cDel, &customer, false},
        {"internal 16", 16, 1, &customer, true, &own, &ownAddr, &own, &ownAddr, &own, false},
        {"internal 17", 17, 2, &customer, false, &own, &ownAddr, &own, &ownAddr, &own, false},
        {"between depots", 18, 1, &customer, true, &own, &zero, &own, &zero, &own, true},
        {"any other type", 7, 1, &customer, true, &zero, &zero, &zero, &zero, &zero, false},
    };
    const int32_t fromAddr = LookupDepot(from), toAddr = LookupDepot(to);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every source has DepotID 4 and the two depots. DeliverToAddressID is deliverTo only when
        // the case asks for it, else 0.
        const int32_t src = document(c.type, c.recipient, *c.be, "DepotID, DepotIDFrom, DepotIDTo, DeliverToAddressID",
                                     {Variant(int32_t(4)), Variant(from), Variant(to), Variant(c.deliver ? deliverTo : 0)});
        TrasladoLados l;
        ASSERT_TRUE(LadosDelTraslado(src, true, l));
        EXPECT_EQ(l.Origen.BusinessEntityID, *c.oBE);
        EXPECT_EQ(l.Destino.BusinessEntityID, *c.dBE);
        EXPECT_EQ(l.Contraparte, *c.counter);
        // Only type 18 takes both addresses and names from the depots, and its DepotID is
        // DepotIDFrom rather than 4.
        if (c.depotFrom) {
            EXPECT_EQ(l.Origen.AddressDetailID, fromAddr);
            EXPECT_EQ(l.Destino.AddressDetailID, toAddr);
            EXPECT_EQ(l.Origen.DepotName, "Norte");
            EXPECT_EQ(l.Destino.DepotName, "Sur");
            EXPECT_EQ(l.DepotID, from);
        } else {
            EXPECT_EQ(l.Origen.AddressDetailID, *c.oAD);
            EXPECT_EQ(l.Destino.AddressDetailID, *c.dAD);
            EXPECT_EQ(l.Origen.DepotName, "");
            EXPECT_EQ(l.DepotID, 4);
        }
    }
    // An unknown document still returns true and leaves the sides at zero.
    TrasladoLados none;
    ASSERT_TRUE(LadosDelTraslado(9999, false, none));
    EXPECT_EQ(none.Origen.BusinessEntityID + none.Destino.BusinessEntityID + none.Origen.AddressDetailID, 0);
    // No message box was raised by any case.
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
}

// A depot with address 0 makes the call fail with one validation box. The depot name is quoted as
// given, so its inner quotes appear unescaped.
TEST_F(TransferSides, ADepotWithoutAddressIsNamed) {
    const int32_t bare = depot("Bodega 'Centro'", 0), bare2 = depot("Otra", 0);
    const int32_t src = document(18, 1, customer, "DepotIDFrom, DepotIDTo", {Variant(bare), Variant(bare2)});
    TrasladoLados l;
    EXPECT_FALSE(LadosDelTraslado(src, true, l));
    ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
    EXPECT_EQ(corvane::Boxes::Last().text,
              QString::fromUtf8("El almacén o sucursal 'Bodega 'Centro'' no tiene dirección asociada"));
    EXPECT_EQ(corvane::Boxes::Last().title, QString::fromUtf8("Validación"));
}

}  // namespace transfer_test
