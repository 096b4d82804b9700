#include "StartupSteps.h"

#include "core/StavixStream.h"
#include "dictionaries/DictionaryClasses.h"
#include "model/ModelClasses.h"
#include "projectstore/ProjectStoreClasses.h"
#include "service/ServiceClasses.h"

#include "boreholelogs/TS_DrawLog.h"
#include "boreholelogs/TS_LogSettings.h"
#include "charts/TS_Charts.h"
#include "calculation/TS_TolvanConfig.h"
#include "reports/TS_GrainConfiguration.h"
#include "reports/TS_ReportPlugins.h"
#include "maps/TS_Maps.h"
#include "legacy/LEG_SystemFiles.h"
#include "legacy/TS_Legacy.h"
#include "calculation/TS_Calculation.h"
#include "exchange/TS_Exchange.h"
#include "exchange/PUB_Publications.h"
#include "reports/TS_Reports.h"
#include "core/EStavixError.h"
#include "core/TS_OBJ.h"
#include "dictionaries/DictionaryServices.h"
#include "dictionaries/SystemDictionaryRegistration.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "graphics/Q3_TC.h"
#include "graphics/TS_GraphicAttributes.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicLibraries.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_BasicVector.h"
#include "graphics/TS_ColorPalette.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_PenBrushStyles.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_SystemPaperSizes.h"
#include "graphics/TS_TranslationTypes.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicADCs.h"
#include "layouts/TS_LayoutDataRequestBackend.h"
#include "measurements/MeasurementCompListClasses.h"
#include "measurements/TS_MesUnits.h"
#include "measurements/MeasurementSystemLibraryClasses.h"
#include "measurements/TS_DataSeqImportFiltersDefs.h"
#include "measurements/TS_MesValueExtensions.h"
#include "measurements/MeasurementMethodClasses.h"
#include "measurements/MeasurementDataTypeClasses.h"
#include "measurements/MEASUREMENTS_Data.h"
#include "measurements/MEASUREMENTS_Structure.h"
#include "measurements/MeasurementServices.h"
#include "measurements/MeasurementInputMaskClasses.h"
#include "measurements/MesImportClasses.h"
#include "measurements/TS_InputMaskRegistration.h"
#include "measurements/TS_DatabaseMeasurementDescription.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/UGLInputMask.h"
#include "measurements/QueryMeasurementDescriptionAccess.h"
#include "measurements/TS_MacroParser.h"
#include "measurements/TS_MacroParserObjectRules.h"
#include "measurements/TS_DatabaseObject.h"
#include "measurements/TS_MesdataDataType.h"
#include "measurements/TS_MesdataInvidList.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SUnitSystem.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_UnitSystems.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_DataRequestBackend.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objectmanager/TS_StavixUsersConfig.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_UGLConfig.h"
#include "objects/TS_UGLGroundDescription.h"
#include "objects/TS_StavixObjectServices.h"
#include "model/TS_ObjectTypeInstallation.h"
#include "projectstore/PJO_Database.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSystemQueries.h"
#include "queries/TS_StructureDefinition.h"
#include "queries/TS_SQQuery.h"
#include "queries/SQFieldAndSelectorClasses.h"
#include "queries/SVQ_DefinitionClasses.h"
#include "queries/SVQ_DefinitionEditing.h"
#include "queries/TS_SVQ_Execute.h"
#include "queries/TS_SQWhere.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SVQ_LayerQuery.h"
#include "queries/TS_SVQ_LayerQueries.h"
#include "service/GoogleHelper.h"
#include "service/TS_GoogleConfiguration.h"
#include "objecttree/TSOM_Elementar.h"
#include "service/TS_StavixConfig.h"
#include "service/StavixServiceMainForm.h"
#include "maps/TS_EGISConverter.h"
#include "queries/SQGoogleMapPage.h"
#include "service/TS_StavixService.h"
#include "layouts/LayoutFileCache.h"
#include "layouts/TS_QVLayoutFolder.h"
#include "layouts/TS_QVLayouts.h"
#include "maps/TS_DrawVarPicture.h"
#include "maps/TS_EGISMapLayout.h"

namespace stavix {

void RegisterStartupSteps() {
  // The application root with its database registry: created after the
  // translation tables, freed first among the singletons.
  AddCoreSingletonStep(
      TCoreSingleton::ApplicationRoot, u"Application root", [] { CreateStavixApplication(); },
      [] { FreeStavixApplication(); });
  // Graphics: the sign and symbol table sets; the standard colour palette,
  // the pen-style and brush-style palettes (one step, freed in that order).
  RegisterTranslationTypeSteps();
  AddCoreSingletonStep(TCoreSingleton::Palettes, u"Colour, pen-style and brush-style palettes", CreateCorePalettes,
                       FreeCorePalettes);
  AddLineClasses();
  AddGraphicSignClasses();
  // The vector model of signs and symbols; point lists and user polylines.
  AddBasicVectorClasses();
  AddPolyPointsClasses();
  // The symbol and sign registries with their standard library "STAVDEF".
  RegisterGraphicLibrarySteps();

  // The measurement units with their conversion factors.
  AddMeasurementCompListClasses();
  // A project database's own measurement description and its tables;
  // deleting, copying and converting its measurement data (the developer
  // tool's start-up registers the same).
  RegisterProjectMeasurementServices();
  AddCoreSingletonStep(
      TCoreSingleton::MeasurementUnits, u"Measurement units", [] { CreateMeasurementUnits(); },
      [] { FreeMeasurementUnits(); });

  // The system structures and the structure definition of field-definition tables.
  AddStructureDefinitionClasses();
  AddCoreSingletonStep(
      TCoreSingleton::Structures, u"System structures",
      [] {
        CreateSystemStructures();
        CreateStructureDefinition();
      },
      [] {
        FreeStructureDefinition();
        FreeSystemStructures();
      });

  AddSystemLibraryStep(
      TSystemLibraryStep::ObjectTypeDefinitions, u"LTPDEF.SYS",
      [](const String& syslib) {
        TSClass_ObjectTypeDefinitions* defs = CreateGlobalObjectTypeDefinitions();
        defs->LoadStavixClassFromFile(ToUtf8(syslib + u"LTPDEF.SYS"));
        defs->CheckObjectTypeStructures();
        defs->InitalizeInputCategories();
      },
      [] { FreeGlobalObjectTypeDefinitions(); });

  AddSystemLibraryStep(
      TSystemLibraryStep::DictionaryRegistration, u"DICREG.SYS",
      [](const String& syslib) { LoadSystemDictionaryRegistration(syslib); },
      [] { FreeSystemDictionaryRegistration(); });
  // The ground-description configurations of the layer tables: loaded after
  // the object types and the dictionary registration; their dictionaries are
  // registered and the registration sorted.
  RegisterUGLConfigServices();
  RegisterUGLObjectTypeServices();
  RegisterUGLInputMaskBuilder();
  AddSystemLibraryStep(
      TSystemLibraryStep::GroundDescriptions, u"Ground-description configurations",
      [](const String& syslib) { LoadGroundDescriptionConfigs(syslib, SystemDictionaryRegistration()); },
      [] { FreeUGLConfigs(); });
  ObjectManagerServices().FindUGLConfig = [](const String& descriptor) -> TS_Stavix* {
    TUGLConfigs* configs = UGLConfigs();
    return configs ? configs->FindUGL(descriptor) : nullptr;
  };
  MeasurementDictionaryServices().RemoveNeededDicsUGLFromList = [](std::vector<String>& dictionaries) {
    RemoveDictionariesNeededByUGLConfigs(dictionaries);
  };

  // The input-mask registration of the system library and the edit-dimension
  // setting; a missing or damaged MSKREG.SYS ends the start.
  AddSystemLibraryStep(
      TSystemLibraryStep::InputMasks, u"MSKREG.SYS",
      [](const String& syslib) { LoadGlobalInputMaskRegistration(syslib); },
      [] { FreeGlobalInputMaskRegistration(); });

  // The measurement description of the system library.
  AddMeasurementDescriptionClasses();
  AddSystemLibraryStep(
      TSystemLibraryStep::MeasurementDescription, u"INVDEF.SYS",
      [](const String& syslib) { LoadSystemMeasurementDescription(syslib); },
      [] { FreeSystemMeasurementDescription(); });
  RegisterQueryMeasurementDescription();
  // The methods, matrices and laboratories of measured values ("MESVALEXT.SYS",
  // converting "METHODEN.SYS", taking in "Methoden_Import.txt"): a failure
  // is logged and the run goes on without them.
  AddMeasurementSystemLibraryClasses();
  MesValueExtensionServices().SyslibFolder = [] {
    TSClass_StavixConfig* config = StavixConfig();
    TSClass_StavixConfigSystem* system = config ? config->GetConfigSystem() : nullptr;
    return system ? system->SyslibFolder : String();
  };
  AddSystemLibraryStep(
      TSystemLibraryStep::MesValueExtensions, u"MESVALEXT.SYS",
      [](const String& syslib) {
        try {
          LoadMesValueExtensions(syslib);
        } catch (const std::exception& e) {
          ServiceEventLog_Information(syslib + u"MESVALEXT.SYS");
          ServiceEventLog_Error(e);
        }
      },
      [] { FreeMesValueExtensions(); });
  // The data-sequence import filters ("SONIFLTR.SYS"); the built-in filters
  // when the file is missing or cannot be read.
  AddSystemLibraryStep(TSystemLibraryStep::DataSeqImportFilters, u"SONIFLTR.SYS", LoadDataSeqImportFiltersDefs,
                       [] { FreeDataSeqImportFiltersDefs(); });
  AddQueryConditionClasses();

  AddLayerQueryDefinitionClasses();
  // The dictionary services over the system library's registration (the
  // developer tools register the same); the installation of object types
  // and the loading of their dictionaries.
  RegisterSystemDictionaryServices();
  RegisterObjectTypeParameterTrees();
  ObjectTypeInstallServices().NetworkZAZI = [] {
    TSClass_StavixConfig* config = StavixConfig();
    TSClass_StavixConfigSpecialFunctions* special = config ? config->GetConfigSpecialFunctions() : nullptr;
    return special && special->NetworkZAZI;
  };
  // The unit catalogue, the unit systems and the user's current unit system;
  // each file is read only when it exists.
  AddSystemLibraryStep(
      TSystemLibraryStep::UnitConversions, u"STAVIXUNITCONVERSION.SYS",
      [](const String& syslib) { LoadSystemUnitCatalogue(syslib); }, [] { FreeSystemUnitCatalogue(); });
  AddSystemLibraryStep(
      TSystemLibraryStep::UnitSystems, u"STAVIXUNITSSYSTEMS.SYS",
      [](const String& syslib) { LoadSystemUnitSystems(syslib); }, [] { FreeSystemUnitSystems(); });
  AddSystemLibraryStep(
      TSystemLibraryStep::CurrentUnitSystem, u"Current unit system",
      [](const String&) { ReadCurrentUnitSystemGUID(); }, [] { ClearCurrentUnitSystemGUID(); });

  // The text commands' portal pages, images and data on graphic documents;
  // the database list, documents and SQL trace laid over them.
  RegisterLayoutDataRequestBackend();
  RegisterDatabaseDataRequestBackend();

  // What the project databases use of the configuration and the system library.
  PJO_OpenServices().MainConfigFileName = [] {
    TSClass_StavixConfig* config = StavixConfig();
    return config ? config->GetStavixIniFileName() : String();
  };
  ObjectManagerServices().DictionaryRegistration = []() -> TS_Stavix* { return SystemDictionaryRegistration(); };
  PJO_ObjectTypeServices().SystemObjectTypeDefinitions = [] { return GlobalObjectTypeDefinitions(); };
  // The location objects and the project a loaded object belongs to.
  AddObjectsClasses();
  AddQueryFieldAndSelectorClasses();
  AddMeasurementMethodClasses();
  AddMeasurementDataTypeClasses();
  AddMeasurementInputMaskClasses();
  AddMesImportClasses();
  // Query tables, SQL steps, table relations and query results; the group hooks of the project definitions.
  AddQueryTableAndResultClasses();
  RegisterQueryResultServices();
  AddQuerySingleQueryClasses();
  RegisterQueryObjectQueryServices();
  RegisterQuerySystemQueryServices();
  AddLayerQueryExecuteClasses();
  AddMacroParserClasses();
  RegisterMacroParserObjectServices();
  RegisterMesdataDataTypeServices();
  AddMesdataClasses();
  // Location objects read and inserted through object paths in their exchange form.
  RegisterDatabaseObjectServices();
  AddLayerQueryClasses();
  AddLayerQueryEditingClasses();
  // The layer-query manager with the syntax classes of the object types;
  // the log settings load their layer queries through it.
  AddSystemLibraryStep(
      TSystemLibraryStep::LayerQueries, u"Layer queries",
      [](const String&) {
        CreateLayerQueries(GlobalObjectTypeDefinitions());
        LogSettingsServices().LoadLayerQuery = [](const String& fileName) {
          TSVQ_LayerQueries* manager = LayerQueries();
          if (!manager) throw EStavixError::CreateRes(4402);
          return manager->LoadLayerQuery(fileName);
        };
      },
      [] {
        LogSettingsServices().LoadLayerQuery = nullptr;
        FreeLayerQueries();
      });
  LocationObjectServices().FindProject = [](const String& databaseName,
                                            const String& projectID) -> TSClass_DatabaseProject* {
    TSClass_StavixApplication* root = StavixApplication();
    TSClass_Databases* databases = root ? root->GetDatabases() : nullptr;
    return databases ? databases->FindProject(databaseName, projectID) : nullptr;
  };
  // Graphics: the language of layer and sign texts; drawing layers, paper sizes and pages.
  Q3_TC::RegisterActiveLanguage();
  AddGraphicLayerClasses();
  AddGraphicPageClasses();
  // The installation's paper formats ("PAPERSIZES.SYS", when it exists).
  AddSystemPaperSizesClasses();
  AddSystemLibraryStep(TSystemLibraryStep::PaperSizes, u"PAPERSIZES.SYS", LoadSystemPaperSizes,
                       [] { FreeSystemPaperSizes(); });
  // Graphics: the element base, its placement block and companions.
  AddGraphicElementClasses();
  AddGraphicAttributeClasses();
  // Layouts: graphic documents, their element collection, web and portal settings and link values.
  AddLayoutClasses();
  // The layout catalogue's loader lock and the catalogue in use; its map
  // print formats come from the map area.
  AddQVLayoutsClasses();
  AddCoreSingletonStep(TCoreSingleton::LayoutGlobals, u"Layout run-time globals", CreateQVLayoutGlobals,
                       FreeQVLayoutGlobals);
  QVLayoutServices().PrepareFormatLayout = [](TSClass_Graphic& graphic, int32_t width, int32_t height,
                                              bool landscape, const String& name, const TEGISExtent* view) {
    EGIS_PrepareFormatLayout(graphic, width, height, landscape, name, view);
  };
  // The layout files parsed once and kept: a reload of the configuration drops them.
  AddReloadedCacheDrop(u"Layout files", [] { LayoutFileCache().Clear(); });
  // Borehole logs: the log element with its settings and sub-layer schemes.
  AddBoreholeLogClasses();
  // Charts: data sequences, value axes, chart settings and the chart element.
  AddChartClasses();
  // Reports: definitions, grids, rendered reports and plug-ins.
  AddReportClasses();
  // Maps: site plans and cross-sections.
  AddMapClasses();
  // Legacy: the previous generation's record streams and their converters.
  AddLegacyClasses();
  // Calculation link: configuration, calculation objects, engine input and results.
  AddCalculationClasses();
  // Exchange: code transformers, the object conversion configuration and the layer-text conversion.
  AddExchangeClasses();
  // The publications of the configuration folder, read after the layer queries.
  RegisterPublicationsStep();
  // The object-manager tree: its nodes, records and measurement-edit settings.
  AddObjectTreeClasses();
  // The exchange-format filters of the previous generation ("IMEXFLTR.SYS";
  // a failure ends the start).
  AddSystemLibraryStep(TSystemLibraryStep::LegacyImportFilters, u"IMEXFLTR.SYS", LoadLegacyImportFilters,
                       FreeLegacyImportFilters);
  // The process-wide calculation-module configuration, read from
  // "TolvanConfig.set" of the configuration folder when it exists (a foreign
  // header ends the start).
  RegisterTolvanConfigStep();
  // The process-wide grain-size configuration, read from "GrainConf.sxk" of
  // the configuration folder when it exists.
  RegisterGrainConfigStep();
  // The report plug-ins of the main configuration file (a failure is ignored).
  RegisterReportPluginStep();
  // Documents of the archive shown as pictures and layouts.
  RegisterGraphicDocumentDisplay();
  // The map page of query results: the map helper fills it, the GIS
  // converter gives the markers' geographic coordinates.
  GoogleHelperHooks().Coord2GeoCS = [](int32_t epsg, double x, double y, double& outX, double& outY) {
    // the web map places its markers by WGS 84 longitude and latitude
    return CoordToWGS84ByEPSG(epsg, x, y, outX, outY);
  };
  SQ_SetMapPageBuilder(SQ_CreateGoogleMapPageBuilder());
  // The users of the databases from "StavixUsers.set" of the configuration
  // folder: a missing file gives no users, a damaged one ends the start.
  AddSystemLibraryStep(
      TSystemLibraryStep::Users, u"StavixUsers.set",
      [](const String&) {
        TSClass_StavixConfig* config = StavixConfig();
        CreateStavixUsersConfig(config ? config->GetConfigSystem()->StavixUsersConfFile() : String());
      },
      [] { FreeStavixUsersConfig(); });
}

void RegisterServiceProgramClasses() {
  AddModelClasses();
  AddProjectStoreClasses();
  AddDictionaryClasses();
  RegisterStartupSteps();
  InitServiceClasses();
  // the stream classes of the previous file generation, after the class tables
  RegisterLegacyStreamClasses();
}

}  // namespace stavix
