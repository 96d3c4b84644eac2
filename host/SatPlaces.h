#pragma once
// The states of Mexico with their municipalities and localities (the SAT catalogues
// c_Estado, c_Municipio and c_Localidad shipped in host/catalogs), loaded into the
// places catalogue the address editor reads (engRefCountryAddress): one row per
// municipality and one per locality, each with its state, the SAT codes in StateCode,
// MunicipalityCode and AutonomiaCode. The SAT publishes no link between a municipality
// and a locality, nor postal codes or colonias here, so those columns stay empty.
namespace corvane {

class DataLayer;

namespace SatPlaces {

// Adds the places the catalogue does not hold yet (a place is the same when its state
// and its code are), leaving out codes whose validity has ended; a catalogue that holds
// postal codes already has its places and is left as it is. Runs inside one transaction
// (the caller's when there is one). Returns the number of rows added.
int Load(DataLayer& dl);

// The states of the United States and Canada that c_Estado lists, one row each in the
// places catalogue under its country (State, StateCode; no municipality or locality),
// so that a foreign address is given its state's SAT code ("TX") as a Mexican one is.
// A state already there is not added again. Returns the number of rows added.
int LoadForeignStates(DataLayer& dl);

}  // namespace SatPlaces
}  // namespace corvane
