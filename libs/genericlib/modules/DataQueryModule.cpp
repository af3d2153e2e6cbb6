/*
 * Asks the registered sources in the order they were added and stops at the first that answers.
 * The list holds bare pointers, so a source must be removed before it is destroyed, once for each
 * time it was added.
 */
#include "genericlib/modules/DataQueryModule.h"

const ClassID IDataQueryModule::s_ClassID("IDataQueryModule", &IModule::s_ClassID);
// The parents in this order: "IModule" first, then "IDataQueryModule".
const ClassID DataQueryModule2::s_ClassID("DataQueryModule", &IModule::s_ClassID, &IDataQueryModule::s_ClassID);

DataQueryModule2::DataQueryModule2() { m_queries.Reserve(kReservedQueries); }

DataQueryModule2::~DataQueryModule2() { m_queries.Free(); }

bool DataQueryModule2::Query(void* a, void* b) {
  for (IDataQuerySource* source : m_queries) {
    if (source != nullptr && source->Query(a, b)) return true;
  }
  return false;
}

void DataQueryModule2::AddQuery(IDataQuerySource* source) { m_queries.PushBack(source); }

void DataQueryModule2::RemoveQuery(IDataQuerySource* source) { m_queries.Remove(source); }
