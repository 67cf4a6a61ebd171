-- Claims database of the claims application, at the level the current components
-- expect. Types follow the Jet declarations: MONEY for currency, BIT for yes/no
-- (0/1), DATETIME for dates kept as "yyyy-mm-dd HH:MM:SS" text, LONGTEXT for memos.

CREATE TABLE ClaimBatches (
  BatchID INTEGER PRIMARY KEY,
  BatchNumber VARCHAR(50),
  Status VARCHAR(1),
  StatusDate DATETIME,
  InterchangeControlNumber VARCHAR(9),
  FileReportXML LONGTEXT,
  CreationDate DATETIME
);
CREATE INDEX ClaimBatches_ControlNumber ON ClaimBatches (InterchangeControlNumber);

CREATE TABLE Claims (
  ClaimID INTEGER PRIMARY KEY,
  Status VARCHAR(1),
  StatusDate DATETIME,
  BatchID INTEGER NOT NULL DEFAULT 0,
  BatchNumber VARCHAR(50),
  ClaimNumber VARCHAR(38),
  InterchangeControlNumber VARCHAR(9),
  InsuredID INTEGER,
  PatientID INTEGER,
  SecondaryInsuredID INTEGER,
  PayerID INTEGER,
  RendProvPayerInfo INTEGER DEFAULT 0,
  SecondaryPayerID INTEGER DEFAULT 0,
  BillingProviderID INTEGER DEFAULT 0,
  RenderingProviderID INTEGER DEFAULT 0,
  ReferringProviderID INTEGER DEFAULT 0,
  OtherFacilityID INT,
  Username VARCHAR(50),
  CreationDate DATETIME,
  InsuredPatientRelation VARCHAR(2),
  PriPayerIDResp INT NOT NULL DEFAULT 1,
  SecPayerIDResp INT NOT NULL DEFAULT 2,
  TerPayerIDResp INT NOT NULL DEFAULT 3,
  FilingIndicator VARCHAR(2),
  FilingIndicatorSec VARCHAR(2),
  FilingIndicatorTer VARCHAR(2),
  ClaimTotal MONEY,
  AmountPaid MONEY,
  Facility VARCHAR(2),
  CondRelAutoAccident BIT DEFAULT 0,
  CondRelEmployment BIT DEFAULT 0,
  CondRelOtherAccident BIT DEFAULT 0,
  CondRelAnotherParty BIT DEFAULT 0,
  CondRelAutoAccidentState VARCHAR(2),
  DateOfCurrent DATETIME,
  CurrentProblem INTEGER DEFAULT 1,
  SimiliarIllnessDate DATETIME,
  UnableToWorkStartDate DATETIME,
  UnableToWorkEndDate DATETIME,
  HospitalizationStartDate DATETIME,
  HospitalizationEndDate DATETIME,
  PriorAuthNumber VARCHAR(30),
  MedicaidResubmitCode VARCHAR(30),
  ReferralNumber VARCHAR(25),
  DiagCode1 VARCHAR(10),
  DiagCode2 VARCHAR(10),
  DiagCode3 VARCHAR(10),
  DiagCode4 VARCHAR(10),
  DiagCode5 VARCHAR(10),
  DiagCode6 VARCHAR(10),
  DiagCode7 VARCHAR(10),
  DiagCode8 VARCHAR(10),
  OtherFacilityType VARCHAR(3),
  OtherFacilityName VARCHAR(60),
  OtherFacilityAddress VARCHAR(55),
  OtherFacilityCity VARCHAR(30),
  OtherFacilityState VARCHAR(2),
  OtherFacilityZipCode VARCHAR(15),
  Remarks VARCHAR(80),
  AmbPatientWeight VARCHAR(10),
  AmbTranspCode VARCHAR(1),
  AmbTranspReason VARCHAR(1),
  AmbTranspDistance VARCHAR(15),
  AmbReasonDesc VARCHAR(80),
  AmbHospAdmDate DATETIME,
  AmbPatientCod VARCHAR(2),
  SpinalConditionCode VARCHAR(2),
  SpinalCondDesc VARCHAR(80),
  SpinalXRays VARCHAR(1),
  SpinalAcuteDate DATETIME,
  SpinalInitTreatDate DATETIME,
  SpinalLastXRayDate DATETIME,
  SpinalLastSeenDate DATETIME,
  HomeBoundInd BIT DEFAULT 0,
  SecondaryPayerOtherID VARCHAR(30),
  SecondaryPayerOtherIDQual VARCHAR(2),
  TerciaryPayerOtherID VARCHAR(30),
  TerciaryPayerOtherIDQual VARCHAR(2),
  PayMethod VARCHAR(1) DEFAULT '0',
  PaymentInfo VARCHAR(100)
);
CREATE INDEX Claims_BatchStatus ON Claims (BatchID, Status);
CREATE INDEX Claims_ControlNumber ON Claims (InterchangeControlNumber);
CREATE INDEX Claims_ClaimNumber ON Claims (ClaimNumber);

CREATE TABLE ClaimsDetails (
  ClaimID INTEGER NOT NULL,
  LineID INTEGER NOT NULL,
  ProcedureCode VARCHAR(10),
  ProcedureModifier1 VARCHAR(2),
  ProcedureModifier2 VARCHAR(2),
  ProcedureModifier3 VARCHAR(2),
  ProcedureModifier4 VARCHAR(2),
  Charges MONEY,
  Measure VARCHAR(2),
  DaysOrUnits REAL,
  PlaceOfService VARCHAR(2),
  DiagnosisCodeID INTEGER,
  DiagnosisCodeID2 INT,
  DiagnosisCodeID3 INT,
  DiagnosisCodeID4 INT,
  Emergency BIT DEFAULT 0,
  FamilyPlan BIT DEFAULT 0,
  ServiceDateFrom DATETIME,
  ServiceDateTo DATETIME,
  OutsideFacilityID INTEGER DEFAULT 0,
  OrderingProviderID INTEGER DEFAULT 0,
  ItemNotes VARCHAR(80),
  Rate DECIMAL(18, 8),
  ServiceType VARCHAR(10),
  CMNType VARCHAR(2),
  CMNDaysMN VARCHAR(5),
  CMNRentAmt MONEY,
  CMNPurchAmt MONEY,
  CMNRentFrq VARCHAR(1),
  CMNMonthsDME VARCHAR(5),
  CMNBeginDate DATETIME,
  CMNRevisionDate DATETIME,
  CMNRecertDate DATETIME,
  CMNTestCode VARCHAR(3),
  CMNTestResult VARCHAR(12),
  CMNTestCode2 VARCHAR(3),
  CMNTestResult2 VARCHAR(12),
  DMERCInfoID INTEGER DEFAULT 0,
  DMERCCategory VARCHAR(2),
  DMERCBloodTest VARCHAR(2),
  DMERCBloodTestDate DATETIME,
  DMERCBloodTestQty VARCHAR(10),
  DMERCOxyTestResult VARCHAR(1),
  DMERCOxyTestCond VARCHAR(2),
  DMERCEquipSide INT DEFAULT 0,
  COBOTAFAmt MONEY,
  COBAlwdAmt MONEY,
  COBPaidAmt MONEY,
  COBPaidDate DATETIME
);
CREATE INDEX ClaimsDetails_ClaimLine ON ClaimsDetails (ClaimID, LineID);

CREATE TABLE ClaimsDetailsCAS (
  ClaimID INT NOT NULL,
  LineID INT NOT NULL,
  GroupCode VARCHAR(2) NOT NULL,
  CodeValue VARCHAR(5) NOT NULL,
  Amount MONEY NOT NULL,
  CONSTRAINT PK_ClaimsDetailsCAS PRIMARY KEY (ClaimID, LineID, GroupCode, CodeValue)
);

CREATE TABLE Members (
  MemberID INTEGER PRIMARY KEY,
  EntityType VARCHAR(1),
  LastName VARCHAR(60),
  FirstName VARCHAR(35),
  MiddleName VARCHAR(25),
  AddressLine1 VARCHAR(55),
  AddressLine2 VARCHAR(55),
  City VARCHAR(30),
  State VARCHAR(2),
  ZipCode VARCHAR(15),
  BirthDate DATETIME,
  Sex VARCHAR(1),
  SSN VARCHAR(11),
  Weight VARCHAR(10),
  PregnancyInd VARCHAR(1),
  InfoReleaseCode VARCHAR(1),
  RelCond VARCHAR(2)
);

CREATE TABLE MemberNoXPayers (
  MemberID INTEGER NOT NULL,
  PayerID INTEGER NOT NULL,
  MemberNo VARCHAR(30),
  GroupNo VARCHAR(30),
  GroupName VARCHAR(60),
  InsuranceTypeCode VARCHAR(2)
);
CREATE INDEX MemberNoXPayers_MemberPayer ON MemberNoXPayers (MemberID, PayerID);

CREATE TABLE PayerInfo (
  PayerInfoID INTEGER PRIMARY KEY,
  PayerID INTEGER NOT NULL DEFAULT 0,
  ProviderID INTEGER NOT NULL DEFAULT 0,
  Identifier VARCHAR(30),
  Qualifier VARCHAR(3),
  PlanID VARCHAR(60)
);
CREATE INDEX PayerInfo_ProviderPayer ON PayerInfo (ProviderID, PayerID);

CREATE TABLE MasterProviders (
  ProviderID INTEGER PRIMARY KEY,
  EntityTypeID VARCHAR(1),
  Name VARCHAR(60),
  LastName VARCHAR(60),
  FirstName VARCHAR(35),
  MiddleName VARCHAR(25),
  NamePrefix VARCHAR(10),
  NameSuffix VARCHAR(10),
  TaxonomyCode VARCHAR(30),
  AddressLine1 VARCHAR(55),
  AddressLine2 VARCHAR(55),
  City VARCHAR(30),
  State VARCHAR(2),
  ZipCode VARCHAR(15),
  Country VARCHAR(3),
  Phone VARCHAR(20),
  Identifier VARCHAR(30),
  IdentifierType VARCHAR(3),
  EtinType VARCHAR(2),
  ETIN VARCHAR(30),
  UseNPI BIT,
  NPINumber VARCHAR(15),
  CLIANumber VARCHAR(30),
  MammographyCert VARCHAR(30),
  MedicareAssignment VARCHAR(1),
  IsBilling BIT DEFAULT 0,
  IsRendering BIT DEFAULT 0,
  IsReferring BIT DEFAULT 0,
  Active BIT DEFAULT 1
);

CREATE TABLE Entities (
  EntityID INTEGER PRIMARY KEY,
  EntityTypeID VARCHAR(1),
  IdentifierCode VARCHAR(1),
  Identifier VARCHAR(30),
  IdentifierType VARCHAR(2),
  ApplicationID VARCHAR(15),
  SSN VARCHAR(11),
  ETIN VARCHAR(30),
  StrName VARCHAR(60),
  LastName VARCHAR(60),
  FirstName VARCHAR(35),
  MiddleName VARCHAR(25),
  NamePrefix VARCHAR(10),
  NameSuffix VARCHAR(10),
  AccountName VARCHAR(60),
  ProviderTypeID INTEGER,
  TaxonomyCode VARCHAR(30),
  AddressLine1 VARCHAR(55),
  AddressLine2 VARCHAR(55),
  City VARCHAR(30),
  State VARCHAR(2),
  Zip VARCHAR(15),
  Country VARCHAR(3),
  PlanID VARCHAR(60),
  SwitchID VARCHAR(30),
  BillingProviderID INTEGER,
  Active BIT DEFAULT 1,
  CreationDate DATETIME,
  LastUpdate DATETIME,
  PayToProviderID INTEGER,
  ProvidesEligibility BIT DEFAULT 0
);
CREATE INDEX Entities_ETIN ON Entities (ETIN);

CREATE TABLE Users (
  UserID INTEGER PRIMARY KEY,
  EntityID INTEGER,
  Username VARCHAR(50),
  [Password] VARCHAR(50),
  [Name] VARCHAR(60),
  Phone VARCHAR(20),
  [Email] VARCHAR(80),
  UserTypeID INTEGER,
  RestrictionsList VARCHAR(255),
  [Blocked] BIT DEFAULT 0,
  [Active] BIT DEFAULT 1,
  LastUpdate DATETIME,
  UserCreationDate DATETIME,
  UserExpirationDate DATETIME,
  InactivityDaysCount INTEGER,
  IsWebUser BIT DEFAULT 0,
  MustChangePwd BIT DEFAULT 0
);
CREATE INDEX Users_Username ON Users (Username);

CREATE TABLE OutsideFacilities (
  OutsideFacilityID INTEGER PRIMARY KEY,
  FacilityType VARCHAR(3),
  FacilityName VARCHAR(60),
  Address VARCHAR(55),
  City VARCHAR(30),
  State VARCHAR(2),
  ZipCode VARCHAR(15),
  PrimaryID VARCHAR(80),
  PrimaryIDQual VARCHAR(2),
  SecondaryID VARCHAR(30),
  SecondaryIDQual VARCHAR(2),
  OutsideFacilityType INT DEFAULT 0,
  CLIANumber VARCHAR(30),
  PurchServProvNumber VARCHAR(30)
);

CREATE TABLE DMERCForms (
  FormID INTEGER PRIMARY KEY,
  [Code] VARCHAR(10),
  [Name] VARCHAR(80),
  [Active] BIT DEFAULT 1
);

CREATE TABLE DMERCFormsFields (
  FormID INTEGER NOT NULL,
  FieldID INTEGER NOT NULL,
  [Label] VARCHAR(255),
  [Code] VARCHAR(10),
  [Type] INTEGER,
  PRIMARY KEY (FormID, FieldID)
);

CREATE TABLE DMERCFormsValues (
  FormID INTEGER NOT NULL,
  FieldID INTEGER NOT NULL,
  DMERCInfoID INTEGER NOT NULL,
  FieldValue VARCHAR(255),
  PRIMARY KEY (DMERCInfoID, FormID, FieldID)
);

CREATE TABLE Outbox (
  MsgID INTEGER PRIMARY KEY AUTOINCREMENT,
  Username VARCHAR(50),
  DocNo VARCHAR(50),
  DocID INTEGER,
  Body LONGTEXT,
  CreationDate DATETIME,
  Errors INTEGER DEFAULT 0
);

CREATE TABLE Message (
  MessageID INTEGER PRIMARY KEY AUTOINCREMENT,
  Username VARCHAR(50),
  DocNo VARCHAR(50),
  DocID INTEGER,
  Body LONGTEXT,
  MsgDate DATETIME,
  CreationDate DATETIME,
  StatusID INTEGER,
  IncMsg INTEGER DEFAULT 0
);

CREATE TABLE ErrorLog (
  ErrorLogID INTEGER PRIMARY KEY AUTOINCREMENT,
  Message VARCHAR(255),
  [Name] VARCHAR(50),
  DataElement VARCHAR(50),
  ErrorData VARCHAR(255),
  ErrorLevel VARCHAR(10),
  IntCtrlNumber VARCHAR(20),
  DocumentID VARCHAR(15),
  ReferenceNumber VARCHAR(30),
  ErrorCode INTEGER
);

CREATE TABLE Codes_ICD9 (
  [Code] VARCHAR(10),
  [Description] VARCHAR(255)
);

CREATE TABLE Codes_ProcedureCodes (
  [Code] VARCHAR(10),
  [Description] VARCHAR(255),
  [Level] VARCHAR(10),
  [Type] VARCHAR(10)
);

CREATE TABLE Codes_Facilities (
  Code VARCHAR(2) PRIMARY KEY,
  Description VARCHAR(80),
  Priority INTEGER DEFAULT 0
);

-- Tables of the claims application that only the service pack touches.
CREATE TABLE ProcedureRates (
  ProcedureCode VARCHAR(10),
  PayerID INTEGER,
  PriceLocal DECIMAL(18, 8),
  PriceQvl DECIMAL(18, 8)
);

CREATE TABLE EligBenefitsTemp (
  InfoValue VARCHAR(255)
);

CREATE TABLE RecurringClaims (
  ClaimID INT NOT NULL,
  BeginDate DATETIME,
  NextDate DATETIME,
  NextClaim INT,
  TotalClaims INT,
  BuyEquipment INT,
  RentOrPurchase INT,
  EquipCondition INT,
  InsulineDep INT,
  CreationDate DATETIME,
  Active BIT,
  CONSTRAINT PK_RecurringClaims PRIMARY KEY (ClaimID)
);

CREATE TABLE RecurringClaimsChilds (
  ParentClaimID INT NOT NULL,
  ChildClaimID INT NOT NULL,
  ClaimOrderNum INT NOT NULL,
  CreationDate DATETIME,
  CONSTRAINT PK_RecurringClaimsChilds PRIMARY KEY (ParentClaimID, ChildClaimID, ClaimOrderNum)
);

CREATE TABLE CreditCardPayments (
  PaymentID INTEGER PRIMARY KEY AUTOINCREMENT,
  TransType VARCHAR(1),
  TransDate DATETIME,
  ClaimID INT,
  UserName VARCHAR(20),
  CardHolder VARCHAR(30),
  CardNum VARCHAR(4),
  CardExp VARCHAR(4),
  Amount MONEY,
  Reference VARCHAR(30),
  PatientName VARCHAR(30),
  ClaimAmt MONEY,
  ClaimDate VARCHAR(10),
  Comments VARCHAR(255),
  RespCode VARCHAR(20),
  RespAuthNum VARCHAR(20),
  RespRefNum VARCHAR(20),
  RespCardType VARCHAR(20),
  RespBatchNum VARCHAR(20),
  RespTransSeqNum VARCHAR(20),
  RespIntrnSeqNum VARCHAR(20),
  RespTroutID VARCHAR(20),
  RespMsg VARCHAR(255),
  RespDate DATETIME,
  Status VARCHAR(1)
);
