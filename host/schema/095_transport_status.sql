-- The host's own list of waybill states (group TransportStatus), which the general
-- panel's status combo lists. Open is the first, the one a new waybill takes.
INSERT INTO engRefCombo (cboGroupName, ItemData, ItemValue, cboOrder)
SELECT 'TransportStatus', 1, 'Abierto', 1
WHERE NOT EXISTS (SELECT 1 FROM engRefCombo WHERE cboGroupName='TransportStatus' AND ItemData=1);
INSERT INTO engRefCombo (cboGroupName, ItemData, ItemValue, cboOrder)
SELECT 'TransportStatus', 2, 'Cerrado', 2
WHERE NOT EXISTS (SELECT 1 FROM engRefCombo WHERE cboGroupName='TransportStatus' AND ItemData=2);
